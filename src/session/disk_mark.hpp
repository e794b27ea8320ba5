#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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
struct DiskMark {
    platform::FileId file;
    std::uint64_t length = 0;
    std::vector<ByteRange> foreign;
    bool operator==(const DiskMark&) const = default;
};

// Where a locked append put its bytes.
struct AppendedAt {
    platform::FileId file;
    std::uint64_t offset = 0;
    std::uint64_t end = 0;
};

// The mark after an append at `at`: bytes other writers added since `mark` become a
// foreign range. Without a mark, or when the file is not the one marked (replaced,
// cut short), nothing is known any more.
std::optional<DiskMark> mark_after_append(std::optional<DiskMark> mark, const AppendedAt& at);

}  // namespace session
