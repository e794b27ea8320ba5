#pragma once

#include <cstdint>
#include <string_view>

namespace desktop {

enum class ThemeMode : std::uint8_t { Dark, Light, System };

// Trimmed and ASCII-lower-cased: "dark", "night", "black" → Dark; "light", "white", "day" →
// Light; anything else, blank included → System.
ThemeMode parse_theme_mode(std::string_view text);

}  // namespace desktop
