/*
 * Decides whether interface text is Chinese by matching a language value against a short list of
 * whole words.
 */
#include "desktop/common/language.hpp"

#include <array>
#include <string>

#include "desktop/common/text.hpp"
#include "text/ascii_case.hpp"

namespace desktop {

bool is_chinese_language(std::string_view value) {
    const std::string_view trimmed = desktop::trim(value);
    // Seven is the length of the longest words, "zh-hans" and "chinese", so longer text is refused
    // before it is copied. Adding a longer word means raising this limit.
    if (trimmed.empty() || trimmed.size() > 7) {
        return false;
    }
    const std::string lowered = text::ascii_lower(trimmed);
    constexpr std::array<std::string_view, 5> chinese{"zh", "cn", "zh-cn", "zh-hans", "chinese"};
    for (std::string_view word : chinese) {
        // The whole value must match, so "zh-tw" is not accepted.
        if (lowered == word) {
            return true;
        }
    }
    return false;
}

bool interface_is_chinese(std::string_view language_draft, std::string_view saved_language) {
    const std::string_view draft = desktop::trim(language_draft);
    return is_chinese_language(draft.empty() ? saved_language : draft);
}

}  // namespace desktop
