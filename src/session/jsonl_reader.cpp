#include "session/jsonl_reader.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "text/utf8.hpp"
#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "session/jsonl_ranges.hpp"
#include "session/line_reader.hpp"

namespace session {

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

// The bytes the load holds: everything read, except a last line without a line feed
// that did not parse (an append still being written; a rewrite keeps its full form).
// Their digest is taken through the open handle, which still has the file that was read.
std::optional<DiskMark> mark_of_read(const platform::File& file, std::uint64_t consumed, std::size_t unterminated,
                                     const std::vector<CorruptedEntry>& corrupted, std::uint64_t last_line_number) {
    auto id = file.id();
    if (!id) return std::nullopt;
    std::uint64_t length = consumed;
    if (unterminated > 0 && !corrupted.empty()) {
        // The torn line is the last one read, so it is the last corrupted entry if any.
        if (corrupted.back().line == last_line_number) length -= unterminated;
    }
    auto digest = digest_of(file, ByteRange{0, length});
    if (!digest || !*digest) return std::nullopt;
    return whole_mark(*id, length, **digest);
}

// The lines after the header, read on from `in` and parsed on the calling thread as
// they are read: the lines go through a small window of the buffer that stays in the
// cache, and the entries straight into one list.
error::Result<RangedBody> parse_in_line(LineBuffer& in) {
    constexpr std::size_t kWindow = std::size_t{64} << 10;
    RangedBody body;
    json::Document scratch;
    std::uint64_t line_number = 2;
    for (;; ++line_number) {
        if (in.handed_out() >= kWindow) in.release();
        auto r = in.next();
        if (!r) return error::fail(error::Error::io(r.error()));
        if (!*r) break;
        const auto text = in.text(**r);
        if (!text::is_blank(text)) parse_entry_line(BatchLine{line_number, text}, scratch, body.result);
    }
    body.lines = line_number - 2;
    body.end = in.consumed();
    body.unterminated = in.unterminated_tail();
    return body;
}

}  // namespace

error::Result<LoadedSession> open_jsonl(const std::filesystem::path& path, const JsonlLoadOptions& options) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return error::fail(error::Error::io(file.error()));
    const std::size_t workers = options.workers.value_or(jsonl_worker_count(platform::logical_processors()));
    LineBuffer in(*file);

    auto first = in.next();
    if (!first) return error::fail(error::Error::io(first.error()));
    const auto header_text = *first ? in.text(**first) : std::string_view{};
    if (!text::is_valid_utf8(header_text)) return error::fail(error::Error::io(invalid_utf8_error()));
    if (text::is_blank(header_text)) return error::fail(error::Error::session("Empty session file"));
    auto header = SessionHeader::from_json_str(header_text);
    if (!header) return error::fail(error::Error::session(fmt::format("Invalid header: {}", header.error().to_string())));

    // A large body is read and parsed on the workers, a small one here.
    const RangePlan plan{.begin = in.consumed(), .size = file->size().value_or(0), .first_line = 2,
                         .workers = workers, .range_bytes = options.range_bytes};
    auto body = plan.size > plan.begin && worth_ranges(plan.size - plan.begin, workers, plan.range_bytes)
                    ? parse_ranges(*file, plan)
                    : parse_in_line(in);
    if (!body) return error::fail(body.error());

    auto disk = mark_of_read(*file, body->end, body->unterminated, body->result.corrupted, 1 + body->lines);
    LoadedSession loaded;
    loaded.session = Session::from_loaded(std::move(*header), std::move(body->result.entries),
                                          std::move(body->result.sources), loaded.orphaned_links);
    loaded.session.path = path;
    loaded.session.disk = std::move(disk);
    loaded.corrupted_entries = std::move(body->result.corrupted);
    return loaded;
}

}  // namespace session
