#pragma once

#include <string>
#include <string_view>

// Lower-casing for searches: full Unicode rules (one character may become several), not ASCII
// only. Texts are UTF-8; ill-formed bytes become U+FFFD.

namespace desktop {

std::string fold_case(std::string_view text);

// Whether `haystack`, lower-cased, contains `folded_needle` (already lower-cased). An empty
// needle is found everywhere without any work.
bool contains_folded(std::string_view haystack, std::string_view folded_needle);

}  // namespace desktop
