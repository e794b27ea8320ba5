/*
 * Maps a theme word to a mode by whole-word comparison, so a longer text such as "dark blue"
 * matches nothing and gives System.
 */
#include "desktop/common/theme_mode.hpp"

#include <string>

#include "text/ascii_case.hpp"
#include "text/utf8.hpp"

namespace desktop {

ThemeMode parse_theme_mode(std::string_view text) {
    const std::string word = text::ascii_lower(text::trim_unicode_space(text));
    if (word == "dark" || word == "night" || word == "black") return ThemeMode::Dark;
    if (word == "light" || word == "white" || word == "day") return ThemeMode::Light;
    return ThemeMode::System;
}

}  // namespace desktop
