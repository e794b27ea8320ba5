#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/thread.hpp"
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
    return SessionIndexRow{path.string(),         summary->header.id, summary->header.cwd,
                           summary->header.timestamp, summary->message_count, stats->last_modified_ms,
                           stats->size_bytes,     std::move(summary->name)};
}

// One slot per file: its row once summarised (none when skipped), and whether it was.
struct Slots {
    explicit Slots(std::size_t n) : rows(n), done(n, 0) {}
    std::vector<std::optional<SessionIndexRow>> rows;
    std::vector<char> done;
};

}  // namespace

std::vector<SessionIndexRow> summarize_files(const std::vector<fs::path>& files, std::size_t workers) {
    if (workers == 0) workers = std::clamp<std::size_t>(platform::logical_processors(), 1, kMaxWorkers);
    workers = std::min(workers, (files.size() + kFilesPerTake - 1) / kFilesPerTake);
    Slots slots(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (;;) {
            const std::size_t begin = next.fetch_add(kFilesPerTake, std::memory_order_relaxed);
            if (begin >= files.size()) return;
            const std::size_t end = std::min(files.size(), begin + kFilesPerTake);
            for (std::size_t i = begin; i < end; ++i) {
                slots.rows[i] = summarize_file(files[i]);
                slots.done[i] = 1;
            }
        }
    };
    {
        std::vector<platform::Thread> threads;
        for (std::size_t i = 1; i < workers; ++i) {
            auto thread = platform::Thread::start(work);
            if (!thread) break;  // the threads already started and this one share the files
            threads.push_back(std::move(*thread));
        }
        work();
        for (auto& thread : threads) (void)thread.join();
    }
    std::vector<SessionIndexRow> rows;
    rows.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file a failed worker left behind is summarised here.
        if (!slots.done[i]) slots.rows[i] = summarize_file(files[i]);
        if (slots.rows[i]) rows.push_back(std::move(*slots.rows[i]));
    }
    return rows;
}

}  // namespace session_index
