/*
 * Turns character counts into byte offsets before cutting; the views from first_chars and
 * last_chars point into the caller's text, which must outlive them.
 */
#include "desktop/common/text.hpp"

#include "text/utf8.hpp"

namespace desktop {

std::size_t char_count(std::string_view s) { return text::char_count(s); }

std::string_view first_chars(std::string_view s, std::size_t n) { return s.substr(0, text::char_offset(s, n)); }

std::string_view last_chars(std::string_view s, std::size_t n) {
    const std::size_t total = text::char_count(s);
    return total <= n ? s : s.substr(text::char_offset(s, total - n));
}

std::string_view trim(std::string_view s) { return text::trim_unicode_space(s); }

std::string_view draft_or_saved(std::string_view draft, std::string_view saved) {
    const std::string_view chosen = trim(draft);
    return chosen.empty() ? trim(saved) : chosen;
}

bool is_blank(std::string_view s) { return text::trim_unicode_space(s).empty(); }

std::string truncate_middle(std::string_view s, std::size_t max) {
    const std::size_t count = text::char_count(s);
    if (count <= max) {
        return std::string(s);
    }
    // One place goes to the ellipsis: max 42 gives keep = 41 / 2 = 20, so 20 + 1 + 20 = 41
    // characters. Zero is handled apart because max - 1 would wrap round in the unsigned type.
    const std::size_t keep = max == 0 ? 0 : (max - 1) / 2;
    std::string out(first_chars(s, keep));
    out += "\xE2\x80\xA6";
    out += s.substr(text::char_offset(s, count - keep));
    return out;
}

}  // namespace desktop
