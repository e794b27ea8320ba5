#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 toolkit. A well-formed sequence follows Unicode's table 3-7: no overlong
// forms, no surrogates, nothing past U+10FFFF.

namespace text {

// The first byte of [begin, end) that does not start a well-formed UTF-8 sequence, or
// nullptr when the whole range is well-formed.
const char* first_invalid_utf8(const char* begin, const char* end);

// Whether `text` is well-formed UTF-8.
inline bool is_valid_utf8(std::string_view text) {
    return first_invalid_utf8(text.data(), text.data() + text.size()) == nullptr;
}

inline bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length (1 to 4) of the well-formed sequence starting at byte `i` of `s`, or 0 when none
// starts there (also for i >= s.size()).
std::size_t sequence_length(std::string_view s, std::size_t i);

// Length (1 to 3) of the maximal ill-formed subsequence at byte `i`, where no well-formed
// sequence starts: the longest prefix of some well-formed sequence found there, or the one
// byte when no sequence can start with it.
std::size_t ill_formed_length(std::string_view s, std::size_t i);

// The code point of the well-formed sequence at byte `i` and its length (length 0 and
// code point 0 when none starts there).
struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;
};
Decoded decode(std::string_view s, std::size_t i);

// Characters: a well-formed sequence, or one byte that starts none. Counting this way
// never splits a well-formed character, whatever the rest of the text holds.
inline std::size_t char_length(std::string_view s, std::size_t i) {
    const std::size_t len = sequence_length(s, i);
    return len == 0 ? 1 : len;
}
std::size_t char_count(std::string_view s);
// Byte offset where character `n` starts (s.size() when `s` has at most n characters).
std::size_t char_offset(std::string_view s, std::size_t n);

// The first character boundary at or after byte `i` of well-formed `s` (s.size() past
// the end): a cut at `i` that falls inside a character moves past it.
std::size_t boundary_at_or_after(std::string_view s, std::size_t i);

// `s` with each maximal ill-formed subsequence replaced by one U+FFFD (Unicode's
// recommended practice); well-formed text comes back unchanged.
std::string lossy_utf8(std::string_view s);

// Whether the code point is in Unicode's White_Space set.
bool is_unicode_space(char32_t cp);

// `text` without leading and trailing Unicode white space (bytes that do not decode are
// kept, and so is everything beyond them).
std::string_view trim_unicode_space(std::string_view text);

// Empty or only Unicode white space.
inline bool is_blank(std::string_view text) {
    // A visible ASCII first byte settles it without decoding.
    if (!text.empty() && static_cast<unsigned char>(text[0]) > 0x20 && static_cast<unsigned char>(text[0]) < 0x80)
        return false;
    return trim_unicode_space(text).empty();
}

}  // namespace text
