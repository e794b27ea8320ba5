#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace desktop {

// Text helpers that count characters (Unicode scalar values), never bytes. Texts are UTF-8;
// a byte that does not start a well-formed sequence counts as one character of its own, so no
// helper ever splits a well-formed character.

// Number of characters in `s`.
std::size_t char_count(std::string_view s);

// The first / last `n` characters of `s` (all of `s` when it has fewer).
std::string_view first_chars(std::string_view s, std::size_t n);
std::string_view last_chars(std::string_view s, std::size_t n);

// `s` without white space at either end (the Unicode White_Space characters).
std::string_view trim(std::string_view s);
bool is_blank(std::string_view s);

// An edited value: the draft trimmed when it is not blank, else the saved value trimmed.
std::string_view draft_or_saved(std::string_view draft, std::string_view saved);

// `s` unchanged when it has at most `max` characters; otherwise its first k and last k
// characters around "…" with k = (max - 1) / 2, so max characters for an odd max and max - 1
// for an even one.
std::string truncate_middle(std::string_view s, std::size_t max);

}  // namespace desktop
