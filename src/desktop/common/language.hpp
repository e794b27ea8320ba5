#pragma once

#include <string_view>

namespace desktop {

// True when the trimmed, ASCII-lower-cased value is "zh", "cn", "zh-cn", "zh-hans" or "chinese".
bool is_chinese_language(std::string_view value);

// The language rule of every bilingual text: the language draft being edited decides when it is
// not blank after trimming, else the saved desktop language; Chinese when that value passes
// `is_chinese_language`.
bool interface_is_chinese(std::string_view language_draft, std::string_view saved_language);

// `zh` when `chinese`, else `en`.
inline std::string_view pick_language(bool chinese, std::string_view en, std::string_view zh) {
    return chinese ? zh : en;
}

}  // namespace desktop
