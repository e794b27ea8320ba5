#pragma once

#include <optional>
#include <string>
#include <string_view>
#include "text/ascii_case.hpp"

// Lower-casing for searches: full Unicode rules (one character may become several), not ASCII
// only. Texts are UTF-8; ill-formed bytes become U+FFFD.

namespace desktop {

namespace case_fold_detail {
// ASCII text lower-cases byte by byte, as the full rules would; none for any other text.
inline std::optional<std::string> fold_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        c = text::ascii_lower(c);
    }
    return out;
}
}  // namespace case_fold_detail

std::string fold_case(std::string_view text);

// Whether `haystack`, lower-cased, contains `folded_needle` (already lower-cased). An empty
// needle is found everywhere without any work.
bool contains_folded(std::string_view haystack, std::string_view folded_needle);

}  // namespace desktop
