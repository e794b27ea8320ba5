#pragma once

#include <string_view>

namespace json {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Whether the code point is in Unicode's White_Space set.
bool is_unicode_space(char32_t cp);

// `text` without leading and trailing Unicode white space (valid UTF-8 expected;
// bytes that do not decode are kept).
std::string_view trim_unicode_space(std::string_view text);

// Empty or only Unicode white space.
inline bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

}  // namespace json
