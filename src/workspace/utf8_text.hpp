#pragma once

// Character-level helpers over valid UTF-8 text (as JSON strings and checked files are).

#include <cstddef>
#include <optional>
#include <string_view>

namespace workspace {

inline bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of characters (code points) of valid UTF-8 `text`.
inline std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!is_continuation_byte(c)) ++n;
    return n;
}

// `text` without its first `bytes` bytes; when that cut falls inside a character, the
// whole character is left out too, so the result always starts at a character boundary.
inline std::string_view drop_prefix_bytes(std::string_view text, std::size_t bytes) {
    if (bytes >= text.size()) return {};
    while (bytes < text.size() && is_continuation_byte(text[bytes])) ++bytes;
    return text.substr(bytes);
}

// The next line of `rest`, which moves past it: the text before "\n" without one "\r"
// before it; a final text without "\n" is kept as it is; nullopt once `rest` is empty
// (so a final "\n" makes no empty line).
inline std::optional<std::string_view> next_line(std::string_view& rest) {
    if (rest.empty()) return std::nullopt;
    const auto cut = rest.find('\n');
    if (cut == std::string_view::npos) {
        auto line = rest;
        rest = {};
        return line;
    }
    auto line = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace workspace
