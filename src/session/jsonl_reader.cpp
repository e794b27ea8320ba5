#include "session/jsonl_reader.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <fmt/format.h>

#include "text/utf8.hpp"
#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "session/jsonl_ranges.hpp"
#include "session/line_reader.hpp"

namespace session {

void parse_entry_line(const BatchLine& item, json::Document& scratch, WorkerResult& result) {
    // The entry is read where it stays.
    auto decoded = SessionEntry::decode_into(item.text, scratch, result.entries.emplace_back());
    if (decoded) {
        if (decoded->has_unknown_members) result.sources.emplace_back(decoded->json_text);
        else result.sources.emplace_back();
        return;
    }
    result.entries.pop_back();
    if (!text::is_valid_utf8(item.text)) {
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

// The digest of the bytes a load holds: everything read, except a last line without a
// line feed that did not parse (an append still being written; a rewrite keeps its
// full form). It is taken from the bytes as they are read.
struct HeldBytes {
    platform::ContentHashStream digest;
    std::uint64_t length = 0;

    void add(std::string_view bytes) {
        digest.update(bytes);
        length += bytes.size();
    }
};

// Whether the last line read is a torn one the load does not hold.
bool torn_tail_left_out(std::size_t unterminated, const std::vector<CorruptedEntry>& corrupted,
                        std::uint64_t last_line_number) {
    // The torn line is the last one read, so it is the last corrupted entry if any.
    return unterminated > 0 && !corrupted.empty() && corrupted.back().line == last_line_number;
}

// Room for the entries of a body of `body_bytes` whose first `lines` lines took
// `seen_bytes`: the estimate is a little generous, as the pages of unused room are
// never touched, while growing the lists moves every entry again.
std::size_t estimated_entries(std::uint64_t body_bytes, std::uint64_t seen_bytes, std::uint64_t lines) {
    if (lines == 0 || seen_bytes == 0) return 0;
    const double per_line = static_cast<double>(seen_bytes) / static_cast<double>(lines);
    return static_cast<std::size_t>(static_cast<double>(body_bytes) / per_line * 1.125) + 16;
}

// The lines after the header, read on from `in` and parsed on the calling thread as
// they are read: the lines go through a small window of the buffer that stays in the
// cache, and the entries straight into one list. Each line's bytes go to `held` while
// they are in the cache.
error::Result<RangedBody> parse_in_line(LineBuffer& in, std::uint64_t body_bytes, HeldBytes& held) {
    constexpr std::size_t kWindow = std::size_t{64} << 10;
    constexpr std::uint64_t kSampleLines = 64;
    RangedBody body;
    auto& entries = body.result.entries;
    json::Document scratch;
    const std::uint64_t body_start = in.consumed();
    std::uint64_t line_number = 2;
    for (;; ++line_number) {
        if (in.handed_out() >= kWindow) in.release();
        if (line_number - 2 == kSampleLines) {
            const auto want = estimated_entries(body_bytes, in.consumed() - body_start, kSampleLines);
            entries.reserve(want);
            body.result.sources.reserve(want);
        }
        auto r = in.next();
        if (!r) return error::fail(error::Error::io(r.error()));
        if (!*r) break;
        const auto text = in.text(**r);
        if (!text::is_blank(text)) parse_entry_line(BatchLine{line_number, text}, scratch, body.result);
        if (!torn_tail_left_out(in.unterminated_tail(), body.result.corrupted, line_number)) held.add(text);
    }
    body.lines = line_number - 2;
    body.end = in.consumed();
    body.unterminated = in.unterminated_tail();
    return body;
}

// Feeds `held` bytes [held.length, end) of `file`; false when the file ends before.
std::expected<bool, error::IoError> hold_range(const platform::File& file, std::uint64_t end, HeldBytes& held,
                                               std::unique_ptr<char[]>& chunk) {
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    if (!chunk) chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    while (held.length < end) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - held.length));
        auto n = file.read_at(held.length, chunk.get(), want);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return false;
        held.add(std::string_view(chunk.get(), *n));
    }
    return true;
}

// The offset just after the last line feed before `size` (0 when there is none): the
// bytes before it are whole lines, which a load holds however its last line ends.
std::expected<std::uint64_t, error::IoError> whole_lines_end(const platform::File& file, std::uint64_t from,
                                                             std::uint64_t size, std::unique_ptr<char[]>& chunk) {
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    if (!chunk) chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    for (std::uint64_t end = size; end > from;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - from));
        auto n = file.read_at(end - want, chunk.get(), want);
        if (!n) return std::unexpected(n.error());
        if (*n < want) return from;  // cut short meanwhile: hold nothing early
        for (std::size_t i = want; i > 0; --i)
            if (chunk[i - 1] == '\n') return end - want + i;
        end -= want;
    }
    return from;
}

// The body on the workers. The calling thread meanwhile digests the whole lines the
// file had when the load began, then the rest once the workers say where the load ends.
error::Result<RangedBody> parse_on_workers(const platform::File& file, const RangePlan& plan, HeldBytes& held) {
    std::unique_ptr<char[]> chunk;
    bool early_ok = true;
    auto body = parse_ranges(file, plan, [&] {
        auto end = whole_lines_end(file, held.length, plan.size, chunk);
        early_ok = end && hold_range(file, *end, held, chunk).value_or(false);
    });
    if (!body) return body;
    const bool torn = torn_tail_left_out(body->unterminated, body->result.corrupted, 1 + body->lines);
    const std::uint64_t length = body->end - (torn ? body->unterminated : 0);
    if (!early_ok || held.length > length) {
        // The file changed under the load: digest what the load holds afresh.
        (void)held.digest.finish();
        held.length = 0;
    }
    auto rest = hold_range(file, length, held, chunk);
    if (!rest || !*rest) held.length = std::numeric_limits<std::uint64_t>::max();  // no digest
    return body;
}

}  // namespace

error::Result<LoadedSession> open_jsonl(const std::filesystem::path& path, const JsonlLoadOptions& options) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return error::fail(error::Error::io(file.error()));
    const std::size_t workers = options.workers.value_or(jsonl_worker_count(platform::logical_processors()));
    // Reads of 64 KiB: a large body read here takes an eighth of the system calls of the
    // default size, and a small file is read in one.
    LineBuffer in(*file, 0, std::size_t{64} << 10);

    auto first = in.next();
    if (!first) return error::fail(error::Error::io(first.error()));
    const auto header_text = *first ? in.text(**first) : std::string_view{};
    if (!text::is_valid_utf8(header_text)) return error::fail(error::Error::io(invalid_utf8_error()));
    HeldBytes held;
    held.add(header_text);
    if (text::is_blank(header_text)) return error::fail(error::Error::session("Empty session file"));
    auto header = SessionHeader::from_json_str(header_text);
    if (!header) return error::fail(error::Error::session(fmt::format("Invalid header: {}", header.error().to_string())));

    // A large body is read and parsed on the workers, a small one here.
    const RangePlan plan{.begin = in.consumed(), .size = file->size().value_or(0), .first_line = 2,
                         .workers = workers, .range_bytes = options.range_bytes};
    const std::uint64_t body_bytes = plan.size > plan.begin ? plan.size - plan.begin : 0;
    auto body = worth_ranges(body_bytes, workers, plan.range_bytes) ? parse_on_workers(*file, plan, held)
                                                                    : parse_in_line(in, body_bytes, held);
    if (!body) return error::fail(body.error());

    std::optional<DiskMark> disk;
    if (auto id = file->id(); id && held.length != std::numeric_limits<std::uint64_t>::max())
        disk = whole_mark(*id, held.length, held.digest.finish());
    LoadedSession loaded;
    loaded.session = Session::from_loaded(std::move(*header), std::move(body->result.entries),
                                          std::move(body->result.sources), loaded.orphaned_links);
    loaded.session.path = path;
    loaded.session.disk = std::move(disk);
    loaded.corrupted_entries = std::move(body->result.corrupted);
    return loaded;
}

}  // namespace session
