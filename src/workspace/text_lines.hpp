#pragma once

// Lines of a text already read whole.

#include <optional>
#include <string_view>

namespace workspace {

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
