#pragma once

#include <string>
#include <string_view>

namespace desktop {

// `text` with its ASCII capitals lower-cased; every other byte unchanged.
inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace desktop
