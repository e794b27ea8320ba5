/*
 * Tracks which bytes of a file this program holds and tells whether the file still has them.
 * whole_mark starts a mark with one piece, mark_after_append extends it by one piece per append,
 * and holds_marked_bytes rereads the held pieces and repeats the same chaining, so both must
 * combine digests in the same order. A mark once flagged as replaced stays so and no longer
 * matches.
 */
#include "session/disk_mark.hpp"

#include <algorithm>
#include <memory>
#include <string_view>

namespace session {

namespace {

// The digest of the pieces so far, `chain` (none before the first), followed by a piece
// of digest `piece`.
platform::ContentDigest chained(const std::optional<platform::ContentDigest>& chain, const platform::ContentDigest& piece) {
    // A single piece keeps its plain digest, which is why whole_mark can store the caller's digest
    // unchanged.
    if (!chain) return piece;
    const auto as_text = [](const platform::ContentDigest& d) {
        return std::string_view(reinterpret_cast<const char*>(d.data()), d.size());
    };
    return platform::content_digest({as_text(*chain), as_text(piece)});
}

}  // namespace

DiskMark whole_mark(platform::FileId file, std::uint64_t length, const platform::ContentDigest& digest) {
    return DiskMark{file, length, {}, {ByteRange{0, length}}, digest, false};
}

std::optional<DiskMark> mark_after_append(std::optional<DiskMark> mark, const AppendedAt& at) {
    if (!mark) return std::nullopt;
    if (mark->replaced) return mark;
    if (mark->file != at.file || at.offset < mark->length) {
        mark->replaced = true;
        return mark;
    }
    // With length 100, an append at 120 to 150 adds foreign [100, 120) and held [120, 150), and
    // the length becomes 150; an append at exactly 100 adds nothing foreign.
    if (at.offset > mark->length) mark->foreign.push_back(ByteRange{mark->length, at.offset});
    mark->digest = chained(mark->held.empty() ? std::nullopt : std::optional(mark->digest), at.digest);
    mark->held.push_back(ByteRange{at.offset, at.end});
    mark->length = at.end;
    return mark;
}

std::expected<std::optional<platform::ContentDigest>, error::IoError> digest_of(const platform::File& file,
                                                                                ByteRange range) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    platform::ContentHashStream stream;
    for (std::uint64_t at = range.begin; at < range.end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, range.end - at));
        auto n = file.read_at(at, chunk.get(), want);
        if (!n) return std::unexpected(n.error());
        // A read may give fewer bytes than asked, so the loop advances by what came; zero bytes
        // means the file ends inside the range.
        if (*n == 0) return std::nullopt;
        stream.update(std::string_view(chunk.get(), *n));
        at += *n;
    }
    return stream.finish();
}

std::expected<bool, error::IoError> holds_marked_bytes(const platform::File& file, const DiskMark& mark) {
    if (mark.replaced) return false;
    std::optional<platform::ContentDigest> chain;
    for (const auto& piece : mark.held) {
        auto d = digest_of(file, piece);
        if (!d) return std::unexpected(d.error());
        if (!*d) return false;
        chain = chained(chain, **d);
    }
    // A mark without held pieces yields no chain and so counts as not held.
    return chain && *chain == mark.digest;
}

}  // namespace session
