#pragma once

#include <cstdint>

#include "ui/appearance.hpp"

namespace ui {

// The look of a button, by kind:
//   0 primary, 1 neutral, 2 pill link, 3 raised, 4 ghost, 5 raised rounder,
//   6 segment selected, 7 segment idle. Unknown kinds look neutral.
// Each operation reads THEME_IS_LIGHT when called and allocates nothing.
struct ButtonStyle {
    std::uint8_t kind = 0;

    ButtonAppearance active() const;
    ButtonAppearance hovered() const;
    ButtonAppearance pressed() const;
    // Background alpha halved, label alpha set to 0.35; border, radius and shadow kept.
    ButtonAppearance disabled() const;

    friend constexpr bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};

}  // namespace ui
