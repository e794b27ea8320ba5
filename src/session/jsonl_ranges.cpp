#include "session/jsonl_ranges.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <fmt/format.h>

#include "platform/thread.hpp"
#include "session/line_reader.hpp"
#include "text/utf8.hpp"

namespace session {

namespace {

// Ranges per worker: workers that finish early take more, so a worker slowed down by
// other load on the machine holds up the rest less.
constexpr std::size_t kRangesPerWorker = 4;
// Lines read are released once this much is held.
constexpr std::size_t kWindow = std::size_t{64} << 10;

struct Range {
    std::uint64_t begin = 0;  // the first line starting at or after this offset is the range's
    std::uint64_t limit = 0;  // lines starting at or after this belong to the next range
    bool at_line_start = false;
    bool last = false;  // reads on to the end of the file
};

// Entries per piece of a range's result: the pieces are reserved once and never
// grow, so a worker does not move its entries again and again while it reads.
constexpr std::size_t kPieceEntries = 256;

struct RangeResult {
    std::vector<WorkerResult> pieces;  // corrupted lines numbered from 0 within the range
    std::uint64_t lines = 0;
    std::uint64_t end = 0;
    std::size_t unterminated = 0;
    std::optional<error::IoError> failure;
};

// The start of the first line that begins in [from, limit) (or at or after `from`
// when `limit` is none): found by scanning for the line feed before it in chunks, so a
// long line the range starts inside is passed over without being held.
std::expected<std::optional<std::uint64_t>, error::IoError> next_line_start(const platform::File& file, std::uint64_t from,
                                                                             std::optional<std::uint64_t> limit) {
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    // A line starts at `from` when the byte before it ends a line.
    std::uint64_t at = from - 1;
    while (!limit || at < *limit - 1) {
        std::size_t want = kChunk;
        if (limit) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *limit - 1 - at));
        auto n = file.read_at(at, chunk.get(), want);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        if (const void* lf = std::memchr(chunk.get(), '\n', *n)) return at + (static_cast<const char*>(lf) - chunk.get()) + 1;
        at += *n;
    }
    return std::nullopt;
}

RangeResult parse_range(const platform::File& file, const Range& range) {
    RangeResult out;
    std::uint64_t at = range.begin;
    if (!range.at_line_start) {
        auto start = next_line_start(file, range.begin, range.last ? std::nullopt : std::optional(range.limit));
        if (!start) {
            out.failure = start.error();
            return out;
        }
        if (!*start) return out;
        at = **start;
    }
    auto in = LineBuffer::at_offset(file, at);
    json::Document scratch;
    WorkerResult* piece = nullptr;
    while (range.last || at < range.limit) {
        if (in.handed_out() >= kWindow) in.release();
        auto r = in.next();
        if (!r) {
            out.failure = r.error();
            return out;
        }
        if (!*r) break;
        const auto text = in.text(**r);
        at += text.size();
        if (!text::is_blank(text)) {
            if (piece == nullptr || piece->entries.size() == kPieceEntries) {
                piece = &out.pieces.emplace_back();
                piece->entries.reserve(kPieceEntries);
                piece->sources.reserve(kPieceEntries);
            }
            parse_entry_line(BatchLine{out.lines, text}, scratch, *piece);
        }
        ++out.lines;
        out.end = at;
        out.unterminated = in.unterminated_tail();
    }
    return out;
}

std::vector<Range> cut(const RangePlan& plan) {
    const std::uint64_t body = plan.size - plan.begin;
    const std::uint64_t most = plan.workers * kRangesPerWorker;
    const std::uint64_t count = std::clamp<std::uint64_t>(body / std::max<std::size_t>(plan.range_bytes, 1), 1, most);
    std::vector<Range> ranges(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        ranges[i].begin = plan.begin + body * i / count;
        ranges[i].limit = plan.begin + body * (i + 1) / count;
        ranges[i].at_line_start = i == 0;
        ranges[i].last = i + 1 == count;
    }
    return ranges;
}

// Joins the range results in order, numbering the corrupted lines.
RangedBody join(std::vector<RangeResult>& parts, const RangePlan& plan) {
    std::size_t entries = 0, corrupted = 0;
    for (const auto& p : parts) {
        for (const auto& piece : p.pieces) {
            entries += piece.entries.size();
            corrupted += piece.corrupted.size();
        }
    }
    RangedBody body;
    body.end = plan.begin;
    body.result.entries.reserve(entries);
    body.result.sources.reserve(entries);
    body.result.corrupted.reserve(corrupted);
    for (auto& p : parts) {
        for (auto& r : p.pieces) {
            std::move(r.entries.begin(), r.entries.end(), std::back_inserter(body.result.entries));
            std::move(r.sources.begin(), r.sources.end(), std::back_inserter(body.result.sources));
            for (auto& c : r.corrupted) {
                c.line += plan.first_line + body.lines;
                body.result.corrupted.push_back(std::move(c));
            }
        }
        if (p.lines > 0) {
            body.end = p.end;
            body.unterminated = p.unterminated;
        }
        body.lines += p.lines;
        p = {};
    }
    return body;
}

}  // namespace

bool worth_ranges(std::uint64_t bytes, std::size_t workers, std::size_t range_bytes) {
    return workers >= 2 && bytes / std::max<std::size_t>(range_bytes, 1) >= 2;
}

error::Result<RangedBody> parse_ranges(const platform::File& file, const RangePlan& plan,
                                       const std::function<void()>& meanwhile) {
    const auto ranges = cut(plan);
    std::vector<RangeResult> results(ranges.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < ranges.size(); i = next++) results[i] = parse_range(file, ranges[i]);
    };
    const std::size_t count = std::min(plan.workers, ranges.size());
    std::vector<platform::Thread> threads;
    threads.reserve(count);
    std::optional<error::Error> failure;
    for (std::size_t i = 0; i < count && !failure; ++i) {
        auto t = platform::Thread::start(work);
        if (!t) failure = error::Error::io(t.error());
        else threads.push_back(std::move(*t));
    }
    if (failure) next = ranges.size();  // the started workers stop after their current range
    else if (meanwhile) meanwhile();
    // Every started thread is awaited, even after a failure.
    for (auto& t : threads) {
        auto joined = t.join();
        if (!joined && !failure)
            failure = error::Error::session(fmt::format("parallel session parse worker panicked: {}", joined.error()));
    }
    if (failure) return error::fail(std::move(*failure));
    for (const auto& r : results)
        if (r.failure) return error::fail(error::Error::io(*r.failure));
    return join(results, plan);
}

}  // namespace session
