#pragma once

#include <cstdint>

#include "ui/color.hpp"

namespace ui {

// The theme flag: 1 selects the light column, every other value the dark one. Written at the
// start of each view pass and read by every appearance function; main thread only.
inline std::uint8_t THEME_IS_LIGHT = 0;

inline bool theme_is_light() { return THEME_IS_LIGHT == 1; }

// One column of the palette. Roles used with a per-use alpha (hairline, shadow) hold the
// opaque base colour.
struct Palette {
    Color canvas;          // window background, sidebar column, check mark
    Color rail;            // navigation rail, frames, recessed cards, disabled input fill
    Color panel;           // panels, cards, composer; hover and press fill of neutral buttons
    Color control;         // button and input fill, inset tiles, checkbox box, user bubble
    Color control_strong;  // composer field, pill fill, hovered checkbox
    Color accent;          // primary button, accent bar, checked box, focus borders
    Color accent_hover;    // hovered primary button
    Color accent_pressed;  // pressed primary button
    Color accent_text;     // pill button text and tint, text selection
    Color on_accent;       // text on an accent fill
    Color text_primary;    // titles and values
    Color text_secondary;  // captions, kit field labels, idle navigation, checkbox labels
    Color text_muted;      // descriptions, placeholders, ghost buttons
    Color text_meta;       // speaker and meta lines
    Color text_pill;       // text of a pill
    Color text_field_label;  // labels of form fields and titled groups
    Color success_text;
    Color success_fill;
    Color warning_text;
    Color warning_fill;
    Color hairline;  // every border (white in dark, ink in light)
    Color shadow;    // every shadow
};

inline constexpr Color WHITE = Color::rgb8(255, 255, 255);
inline constexpr Color INK = Color::rgb8(18, 24, 38);
inline constexpr Color BLACK = Color::rgb8(0, 0, 0);

inline constexpr Palette DARK_PALETTE{
    .canvas = Color::rgb8(18, 20, 24),
    .rail = Color::rgb8(23, 26, 31),
    .panel = Color::rgb8(29, 32, 38),
    .control = Color::rgb8(35, 39, 45),
    .control_strong = Color::rgb8(42, 46, 54),
    .accent = Color::rgb8(88, 123, 232),
    .accent_hover = Color::rgb8(91, 129, 255),
    .accent_pressed = Color::rgb8(68, 106, 234),
    .accent_text = Color::rgb8(138, 171, 255),
    .on_accent = Color::rgb8(248, 250, 255),
    .text_primary = Color::rgb8(231, 234, 240),
    .text_secondary = Color::rgb8(172, 178, 189),
    .text_muted = Color::rgb8(146, 152, 163),
    .text_meta = Color::rgb8(182, 191, 214),
    .text_pill = Color::rgb8(198, 204, 218),
    .text_field_label = Color::rgb8(190, 196, 206),
    .success_text = Color::rgb8(139, 212, 163),
    .success_fill = Color::rgb8(75, 165, 108, 0.16f),
    .warning_text = Color::rgb8(226, 194, 128),
    .warning_fill = Color::rgb8(198, 151, 71, 0.18f),
    .hairline = WHITE,
    .shadow = BLACK,
};

inline constexpr Palette LIGHT_PALETTE{
    .canvas = Color::rgb8(239, 243, 249),
    .rail = Color::rgb8(229, 236, 245),
    .panel = Color::rgb8(245, 248, 252),
    .control = Color::rgb8(252, 253, 255),
    .control_strong = Color::rgb8(224, 232, 243),
    .accent = Color::rgb8(61, 94, 203),
    .accent_hover = Color::rgb8(59, 98, 222),
    .accent_pressed = Color::rgb8(37, 77, 194),
    .accent_text = Color::rgb8(56, 92, 202),
    .on_accent = Color::rgb8(248, 250, 255),
    .text_primary = Color::rgb8(28, 35, 47),
    .text_secondary = Color::rgb8(80, 92, 111),
    .text_muted = Color::rgb8(101, 112, 129),
    .text_meta = Color::rgb8(74, 87, 110),
    .text_pill = Color::rgb8(72, 84, 102),
    .text_field_label = Color::rgb8(76, 88, 108),
    .success_text = Color::rgb8(45, 115, 71),
    .success_fill = Color::rgb8(57, 138, 93, 0.13f),
    .warning_text = Color::rgb8(145, 93, 23),
    .warning_fill = Color::rgb8(191, 126, 28, 0.15f),
    .hairline = INK,
    .shadow = BLACK,
};

// The column the theme flag selects right now.
inline const Palette& palette() { return theme_is_light() ? LIGHT_PALETTE : DARK_PALETTE; }

// Picks the dark or the light value of a per-use number (alphas in the style tables).
inline float by_theme(float dark, float light) { return theme_is_light() ? light : dark; }

// A border colour: the hairline role at the dark or light alpha.
inline Color hairline(float dark_alpha, float light_alpha) {
    return palette().hairline.with_alpha(by_theme(dark_alpha, light_alpha));
}

}  // namespace ui
