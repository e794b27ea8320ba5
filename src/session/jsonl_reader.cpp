#include "session/jsonl_reader.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "text/utf8.hpp"
#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "session/line_reader.hpp"

namespace session {

namespace {

// Parses one line, appending the entry (with its text when the entry does not keep
// every member of it) or the reason it was skipped.
void parse_entry_line(const BatchLine& item, json::Document& scratch, WorkerResult& result) {
    auto decoded = SessionEntry::decode(item.text, scratch);
    if (decoded) {
        result.entries.push_back(std::move(decoded->entry));
        if (decoded->has_unknown_members) result.sources.emplace_back(decoded->json_text);
        else result.sources.emplace_back();
    } else if (!text::is_valid_utf8(item.text)) {
        // Lines are checked here rather than while reading: a line that parses is valid.
        result.corrupted.push_back(
            CorruptedEntry{fmt::format("IO error reading line: {}", invalid_utf8_error().message()), item.line});
    } else {
        result.corrupted.push_back(CorruptedEntry{decoded.error().to_string(), item.line});
    }
}

}  // namespace

WorkerResult parse_entry_batch(std::span<const BatchLine> lines) {
    WorkerResult result;
    result.entries.reserve(lines.size());
    result.sources.reserve(lines.size());
    json::Document scratch;
    for (const auto& item : lines) parse_entry_line(item, scratch, result);
    return result;
}

std::size_t jsonl_worker_count(std::size_t processors) {
    if (processors == 0) return 4;
    return std::min<std::size_t>(processors, 8);
}

namespace {

// Parses one batch on scoped worker threads; their results are appended to `parts`
// in slice order once all of them have ended.
error::Result<void> parse_parallel(std::span<const BatchLine> batch, std::size_t workers, std::vector<WorkerResult>& parts) {
    const std::size_t chunk = std::max(batch.size() / workers, kMinSliceLines);
    const std::size_t slices = (batch.size() + chunk - 1) / chunk;
    std::vector<WorkerResult> results(slices);
    std::vector<platform::Thread> threads;
    threads.reserve(slices);
    std::optional<error::Error> failure;
    for (std::size_t i = 0; i < slices && !failure; ++i) {
        const auto slice = batch.subspan(i * chunk, std::min(chunk, batch.size() - i * chunk));
        auto t = platform::Thread::start([slice, &out = results[i]] { out = parse_entry_batch(slice); });
        if (!t) failure = error::Error::io(t.error());
        else threads.push_back(std::move(*t));
    }
    // Every started thread is awaited, even after a failure.
    for (auto& t : threads) {
        auto joined = t.join();
        if (!joined && !failure)
            failure = error::Error::session(fmt::format("parallel session parse worker panicked: {}", joined.error()));
    }
    if (failure) return error::fail(std::move(*failure));
    std::move(results.begin(), results.end(), std::back_inserter(parts));
    return {};
}

// One batch: the non-blank lines of up to kBatchLines physical lines, read into the
// line buffer (whose earlier lines are released first).
class Batch {
public:
    explicit Batch(LineBuffer& in) : in_(in) {
        lines_.reserve(kBatchLines);
        spans_.reserve(kBatchLines);
    }

    // Reads the next batch; false once the end of the file was met.
    error::Result<bool> read(std::uint64_t& line_number) {
        in_.release();
        lines_.clear();
        spans_.clear();
        for (std::size_t physical = 0; physical < kBatchLines; ++physical, ++line_number) {
            // A failed read consumed nothing: going on would meet it again.
            auto r = in_.next();
            if (!r) return error::fail(error::Error::io(r.error()));
            if (!*r) return false;
            if (text::is_blank(in_.text(**r))) continue;
            lines_.push_back(BatchLine{line_number, {}});
            spans_.push_back(**r);
        }
        return true;
    }

    // The batch's lines, with views into the line buffer (valid until the next read).
    std::span<const BatchLine> lines() {
        for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].text = in_.text(spans_[i]);
        return lines_;
    }

private:
    LineBuffer& in_;
    std::vector<BatchLine> lines_;
    std::vector<LineBuffer::Span> spans_;
};

// With one worker a batch is parsed line by line as it is read: the same entries and
// skipped lines as reading the whole batch first, while the lines go through a small
// buffer that stays in the cache. Gives false once the end of the file was met.
error::Result<bool> parse_batch_as_read(LineBuffer& in, std::uint64_t& line_number, std::vector<WorkerResult>& parts) {
    constexpr std::size_t kWindow = std::size_t{64} << 10;
    WorkerResult result;
    json::Document scratch;
    bool more = true;
    for (std::size_t physical = 0; physical < kBatchLines; ++physical, ++line_number) {
        if (in.handed_out() >= kWindow) in.release();
        auto r = in.next();
        if (!r) return error::fail(error::Error::io(r.error()));
        if (!*r) {
            more = false;
            break;
        }
        const auto text = in.text(**r);
        if (!text::is_blank(text)) parse_entry_line(BatchLine{line_number, text}, scratch, result);
    }
    in.release();
    if (!result.entries.empty() || !result.corrupted.empty()) parts.push_back(std::move(result));
    return more;
}

// Joins the per-slice results, in order, into one result.
WorkerResult join_parts(std::vector<WorkerResult>& parts) {
    std::size_t entries = 0, corrupted = 0;
    for (const auto& p : parts) {
        entries += p.entries.size();
        corrupted += p.corrupted.size();
    }
    WorkerResult all;
    all.entries.reserve(entries);
    all.sources.reserve(entries);
    all.corrupted.reserve(corrupted);
    for (auto& p : parts) {
        std::move(p.entries.begin(), p.entries.end(), std::back_inserter(all.entries));
        std::move(p.sources.begin(), p.sources.end(), std::back_inserter(all.sources));
        std::move(p.corrupted.begin(), p.corrupted.end(), std::back_inserter(all.corrupted));
        p = {};
    }
    return all;
}

// The bytes the load holds: everything read, except a last line without a line feed
// that did not parse (an append still being written; a rewrite keeps its full form).
std::optional<DiskMark> mark_of_read(const platform::File& file, const LineBuffer& in,
                                     const std::vector<CorruptedEntry>& corrupted, std::uint64_t last_line_number) {
    auto id = file.id();
    if (!id) return std::nullopt;
    std::uint64_t length = in.consumed();
    if (in.unterminated_tail() > 0 && !corrupted.empty()) {
        // The torn line is the last one read, so it is the last corrupted entry if any.
        if (corrupted.back().line == last_line_number) length -= in.unterminated_tail();
    }
    return DiskMark{*id, length, {}};
}

}  // namespace

error::Result<LoadedSession> open_jsonl(const std::filesystem::path& path, const JsonlLoadOptions& options) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return error::fail(error::Error::io(file.error()));
    const std::size_t workers = options.workers.value_or(jsonl_worker_count(platform::logical_processors()));
    // A whole batch is held only when it may be parsed in parallel.
    std::size_t expected_bytes = 0;
    if (const auto size = file->size(); size && workers >= 2)
        expected_bytes = static_cast<std::size_t>(std::min<std::uint64_t>(*size, SIZE_MAX));
    LineBuffer in(*file, expected_bytes);

    auto first = in.next();
    if (!first) return error::fail(error::Error::io(first.error()));
    const auto header_text = *first ? in.text(**first) : std::string_view{};
    if (!text::is_valid_utf8(header_text)) return error::fail(error::Error::io(invalid_utf8_error()));
    if (text::is_blank(header_text)) return error::fail(error::Error::session("Empty session file"));
    auto header = SessionHeader::from_json_str(header_text);
    if (!header) return error::fail(error::Error::session(fmt::format("Invalid header: {}", header.error().to_string())));

    std::vector<WorkerResult> parts;
    std::uint64_t line_number = 2;
    if (workers < 2) {
        for (bool more = true; more;) {
            auto r = parse_batch_as_read(in, line_number, parts);
            if (!r) return error::fail(r.error());
            more = *r;
        }
    } else {
        Batch batch(in);
        for (bool more = true; more;) {
            auto read = batch.read(line_number);
            if (!read) return error::fail(read.error());
            more = *read;
            const auto lines = batch.lines();
            if (lines.size() >= kParallelMinLines) {
                if (auto r = parse_parallel(lines, workers, parts); !r) return error::fail(r.error());
            } else if (!lines.empty()) {
                parts.push_back(parse_entry_batch(lines));
            }
        }
    }

    auto all = join_parts(parts);
    auto disk = mark_of_read(*file, in, all.corrupted, line_number - 1);
    LoadedSession loaded;
    loaded.session =
        Session::from_loaded(std::move(*header), std::move(all.entries), std::move(all.sources), loaded.orphaned_links);
    loaded.session.path = path;
    loaded.session.disk = std::move(disk);
    loaded.corrupted_entries = std::move(all.corrupted);
    return loaded;
}

}  // namespace session
