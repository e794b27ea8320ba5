/*
 * Turns a list of session files into index rows, sharing the reads among a few threads. One entry
 * point summarizes all files given; the other first compares a file's time and size with the row
 * already known for its path and reads the content only when they differ. Both run through one
 * helper that gives each file its own slot, so rows keep the order of the input whichever thread
 * filled them. A file that cannot be summarized leaves its slot empty and is dropped from the
 * result without an error.
 */
#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/thread.hpp"
#include "platform/environment.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/rebuild.hpp"
#include "session_index/summarize.hpp"

namespace session_index {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxWorkers = 4;
// Files a worker takes at a time: few enough to share out the large ones evenly.
constexpr std::size_t kFilesPerTake = 8;

std::optional<SessionIndexRow> summarize_file(const fs::path& path) {
    if (!has_extension(path, "sqlite")) {
        auto row = summarize_jsonl(path);
        if (!row) return std::nullopt;
        return std::move(*row);
    }
    auto summary = summarize_sqlite(path);
    if (!summary) return std::nullopt;
    auto stats = session_file_stats(path);
    if (!stats) return std::nullopt;
    return SessionIndexRow{platform::path_to_utf8(path),         summary->header.id, summary->header.cwd,
                           summary->header.timestamp, summary->message_count, stats->last_modified_ms,
                           stats->size_bytes,     std::move(summary->name)};
}

// Fills one slot per file with `each(i)` on `workers` threads taking the next few files in
// turn; a file a failed worker left behind is filled on the caller's thread.
template <class T, class Each>
std::vector<T> per_file(std::size_t count, std::size_t workers, Each each) {
    // Zero means choose by processor count: 2 processors give 2 workers, 16 give 4.
    if (workers == 0) workers = std::clamp<std::size_t>(platform::logical_processors(), 1, kMaxWorkers);
    // Rounds up to the number of takes: 17 files make (17 + 7) / 8 = 3, so a fourth worker would
    // find nothing to do.
    workers = std::min(workers, (count + kFilesPerTake - 1) / kFilesPerTake);
    std::vector<T> slots(count);
    // Holds char because vector<bool> packs its flags, and threads setting neighbouring flags
    // would then race on the same byte.
    std::vector<char> done(count, 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (;;) {
            // The atomic add alone keeps the ranges apart (0 to 7, then 8 to 15); no other data is
            // passed through the counter, so relaxed order is enough.
            const std::size_t begin = next.fetch_add(kFilesPerTake, std::memory_order_relaxed);
            if (begin >= count) return;
            const std::size_t end = std::min(count, begin + kFilesPerTake);
            for (std::size_t i = begin; i < end; ++i) {
                slots[i] = each(i);
                // Set even when the slot came back empty, so a file that failed to summarize is
                // not read again below.
                done[i] = 1;
            }
        }
    };
    {
        std::vector<platform::Thread> threads;
        // Starts at 1 because the caller's thread is itself a worker.
        for (std::size_t i = 1; i < workers; ++i) {
            auto thread = platform::Thread::start(work);
            if (!thread) break;  // the threads already started and this one share the files
            threads.push_back(std::move(*thread));
        }
        work();
        for (auto& thread : threads) (void)thread.join();
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!done[i]) slots[i] = each(i);
    return slots;
}

}  // namespace

std::vector<SessionIndexRow> summarize_files(const std::vector<fs::path>& files, std::size_t workers) {
    auto slots = per_file<std::optional<SessionIndexRow>>(files.size(), workers,
                                                           [&](std::size_t i) { return summarize_file(files[i]); });
    std::vector<SessionIndexRow> rows;
    rows.reserve(files.size());
    for (auto& slot : slots)
        if (slot) rows.push_back(std::move(*slot));
    return rows;
}

std::vector<RefreshedRow> refresh_files(const std::vector<fs::path>& files,
                                        const std::unordered_map<std::string, const SessionIndexRow*>& known,
                                        std::size_t workers) {
    auto slots = per_file<std::optional<RefreshedRow>>(files.size(), workers, [&](std::size_t i) {
        std::optional<RefreshedRow> out;
        std::string path = platform::path_to_utf8(files[i]);
        if (const auto it = known.find(path); it != known.end()) {
            const SessionIndexRow& row = *it->second;
            const auto stats = session_file_stats(files[i]);
            // Both values must match to reuse the row; when the stats cannot be read, control
            // falls through to a full summary.
            if (stats && stats->last_modified_ms == row.last_modified_ms && stats->size_bytes == row.size_bytes) {
                out = RefreshedRow{row, false};
                return out;
            }
        }
        if (auto row = summarize_file(files[i])) out = RefreshedRow{std::move(*row), true};
        return out;
    });
    std::vector<RefreshedRow> rows;
    rows.reserve(files.size());
    for (auto& slot : slots)
        if (slot) rows.push_back(std::move(*slot));
    return rows;
}

}  // namespace session_index
