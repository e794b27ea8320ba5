#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace session {

// How a segmented (v2) session store is loaded: every frame, the active path from the
// newest entry back to the root, or the last `tail_count` index lines.
struct V2OpenMode {
    enum class Kind { Full, ActivePath, Tail };

    static constexpr std::uint64_t kDefaultTail = 256;

    Kind kind = Kind::Full;
    std::uint64_t tail_count = kDefaultTail;  // meaningful for Tail only

    static constexpr V2OpenMode full() { return {Kind::Full, kDefaultTail}; }
    static constexpr V2OpenMode active_path() { return {Kind::ActivePath, kDefaultTail}; }
    static constexpr V2OpenMode tail(std::uint64_t count = kDefaultTail) { return {Kind::Tail, count}; }

    // "full", "active" / "active_path" / "active-path", "tail" or "tail:N" (N unsigned
    // decimal, an optional leading "+"), trimmed and ASCII case-insensitive; nullopt
    // for anything else. Pure.
    static std::optional<V2OpenMode> parse(std::string_view text);

    bool operator==(const V2OpenMode&) const = default;
};

}  // namespace session
