#include "session/jsonl_reader.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "json/utf8.hpp"
#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "session/line_reader.hpp"

namespace session {

WorkerResult parse_entry_batch(std::span<BatchLine> lines) {
    WorkerResult result;
    result.entries.reserve(lines.size());
    result.sources.reserve(lines.size());
    json::Document scratch;
    for (auto& item : lines) {
        auto decoded = SessionEntry::from_json_str(item.text, scratch);
        if (decoded) {
            result.entries.push_back(std::move(*decoded));
            result.sources.push_back(std::move(item.text));
        } else if (!json::is_valid_utf8(item.text)) {
            // Lines are checked here rather than while reading: a line that parses is valid.
            result.corrupted.push_back(
                CorruptedEntry{fmt::format("IO error reading line: {}", invalid_utf8_error().message()), item.line});
        } else {
            result.corrupted.push_back(CorruptedEntry{decoded.error().to_string(), item.line});
        }
    }
    return result;
}

std::size_t jsonl_worker_count(std::size_t processors) {
    if (processors == 0) return 4;
    return std::min<std::size_t>(processors, 8);
}

namespace {

void append_result(WorkerResult& into, WorkerResult&& part) {
    std::move(part.entries.begin(), part.entries.end(), std::back_inserter(into.entries));
    std::move(part.sources.begin(), part.sources.end(), std::back_inserter(into.sources));
    std::move(part.corrupted.begin(), part.corrupted.end(), std::back_inserter(into.corrupted));
}

// Parses one batch on scoped worker threads, joined in slice order.
Result<void> parse_parallel(std::vector<BatchLine>& batch, std::size_t workers, WorkerResult& into) {
    const std::size_t chunk = std::max(batch.size() / workers, kMinSliceLines);
    const std::size_t slices = (batch.size() + chunk - 1) / chunk;
    std::vector<WorkerResult> results(slices);
    std::vector<platform::Thread> threads;
    threads.reserve(slices);
    std::optional<Error> failure;
    for (std::size_t i = 0; i < slices && !failure; ++i) {
        const std::span<BatchLine> slice(batch.data() + i * chunk, std::min(chunk, batch.size() - i * chunk));
        auto t = platform::Thread::start([slice, &out = results[i]] { out = parse_entry_batch(slice); });
        if (!t) failure = Error::io(t.error());
        else threads.push_back(std::move(*t));
    }
    // Every started thread is awaited, even after a failure.
    for (auto& t : threads) {
        auto joined = t.join();
        if (!joined && !failure)
            failure = Error::session(fmt::format("parallel session parse worker panicked: {}", joined.error()));
    }
    if (failure) return fail(std::move(*failure));
    for (auto& r : results) append_result(into, std::move(r));
    return {};
}

}  // namespace

Result<LoadedSession> open_jsonl(const std::filesystem::path& path, const JsonlLoadOptions& options) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return fail(Error::io(file.error()));
    LineReader reader(*file, /*check_utf8=*/false);

    std::string first;
    auto status = reader.next(first);
    if (!status) return fail(Error::io(status.error().error));
    if (!json::is_valid_utf8(first)) return fail(Error::io(invalid_utf8_error()));
    if (*status == LineReader::Status::End || json::is_blank(first)) return fail(Error::session("Empty session file"));
    auto header = SessionHeader::from_json_str(first);
    if (!header) return fail(Error::session(fmt::format("Invalid header: {}", header.error().to_string())));

    const std::size_t workers = options.workers.value_or(jsonl_worker_count(platform::logical_processors()));
    WorkerResult all;
    std::vector<BatchLine> batch;
    batch.reserve(kBatchLines);
    std::uint64_t line_number = 2;
    bool at_end = false;
    std::string line;
    std::vector<CorruptedEntry> read_failures;
    while (!at_end) {
        batch.clear();
        for (std::size_t physical = 0; physical < kBatchLines; ++physical, ++line_number) {
            auto r = reader.next(line);
            if (!r) {
                // A failing read consumed nothing: going on would loop on it forever.
                if (!r.error().consumed) return fail(Error::io(r.error().error));
                read_failures.push_back(
                    CorruptedEntry{fmt::format("IO error reading line: {}", r.error().error.message()), line_number});
                continue;
            }
            if (*r == LineReader::Status::End) {
                at_end = true;
                break;
            }
            if (json::is_blank(line)) continue;
            batch.push_back(BatchLine{line_number, std::move(line)});
        }
        WorkerResult parsed;
        if (workers >= 2 && batch.size() >= kParallelMinLines) {
            if (auto r = parse_parallel(batch, workers, parsed); !r) return fail(r.error());
        } else if (!batch.empty()) {
            parsed = parse_entry_batch(batch);
        }
        // Unreadable and unparsable lines of the batch, in line order.
        std::vector<CorruptedEntry> merged;
        merged.reserve(parsed.corrupted.size() + read_failures.size());
        std::merge(std::make_move_iterator(parsed.corrupted.begin()), std::make_move_iterator(parsed.corrupted.end()),
                   std::make_move_iterator(read_failures.begin()), std::make_move_iterator(read_failures.end()),
                   std::back_inserter(merged), [](const auto& a, const auto& b) { return a.line < b.line; });
        parsed.corrupted = std::move(merged);
        read_failures.clear();
        append_result(all, std::move(parsed));
    }

    LoadedSession loaded;
    loaded.session =
        Session::from_loaded(std::move(*header), std::move(all.entries), std::move(all.sources), loaded.orphaned_links);
    loaded.session.path = path;
    loaded.corrupted_entries = std::move(all.corrupted);
    return loaded;
}

}  // namespace session
