#pragma once

#include <string_view>

namespace text {

// The first byte of `text` that does not start a well-formed UTF-8 sequence (overlong
// forms, surrogates and values past U+10FFFF are not well-formed), or nullptr.
const char* first_invalid_utf8(const char* begin, const char* end);

// Whether `text` is well-formed UTF-8.
inline bool is_valid_utf8(std::string_view text) {
    return first_invalid_utf8(text.data(), text.data() + text.size()) == nullptr;
}

// Whether the code point is in Unicode's White_Space set.
bool is_unicode_space(char32_t cp);

// `text` without leading and trailing Unicode white space (valid UTF-8 expected;
// bytes that do not decode are kept).
std::string_view trim_unicode_space(std::string_view text);

// Empty or only Unicode white space.
inline bool is_blank(std::string_view text) {
    // A visible ASCII first byte settles it without decoding.
    if (!text.empty() && static_cast<unsigned char>(text[0]) > 0x20 && static_cast<unsigned char>(text[0]) < 0x80)
        return false;
    return trim_unicode_space(text).empty();
}

}  // namespace text
