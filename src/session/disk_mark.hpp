#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "platform/content_digest.hpp"
#include "platform/file.hpp"

namespace session {

// Bytes [begin, end) of a session file.
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

// What this program knows of a JSONL session file: the file it last read or wrote,
// how many of its bytes it holds, and the ranges other writers appended between its
// own appends. A full rewrite keeps every byte it does not hold.
//
// The bytes it does hold (what it read, then each of its own appends) are the `held`
// pieces, in order, with a digest chained over them: a rewrite continues the file only
// when the file still has those very bytes there. A file number alone cannot tell, as
// a new file may be given the number of one just removed. The digest never leaves memory
// and only tells accidental change, so a fast one serves.
struct DiskMark {
    platform::FileId file;
    std::uint64_t length = 0;
    std::vector<ByteRange> foreign;
    std::vector<ByteRange> held;
    platform::ContentDigest digest{};
    // An append of ours went to another file than this one: the file was replaced, and
    // what it holds is no continuation of what we read.
    bool replaced = false;
    bool operator==(const DiskMark&) const = default;
};

// Where a locked append put its bytes, and their digest.
struct AppendedAt {
    platform::FileId file;
    std::uint64_t offset = 0;
    std::uint64_t end = 0;
    platform::ContentDigest digest{};
};

// The mark of a file of which bytes [0, length) were read or written whole; `digest`
// is theirs.
DiskMark whole_mark(platform::FileId file, std::uint64_t length, const platform::ContentDigest& digest);

// The mark after an append at `at`: bytes other writers added since `mark` become a
// foreign range. Without a mark nothing is known; an append that went to another file
// (or below the marked length) gives a mark of a replaced file.
std::optional<DiskMark> mark_after_append(std::optional<DiskMark> mark, const AppendedAt& at);

// The digest of bytes [range.begin, range.end) of `file`; none when the file ends
// before.
std::expected<std::optional<platform::ContentDigest>, error::IoError> digest_of(const platform::File& file,
                                                                                ByteRange range);

// Whether `file` holds, at the held pieces of `mark`, the very bytes the mark was taken
// from.
std::expected<bool, error::IoError> holds_marked_bytes(const platform::File& file, const DiskMark& mark);

}  // namespace session
