#pragma once

#include <cstdint>

namespace ui {

// An sRGB colour with straight (not premultiplied) alpha, components from 0 to 1.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // From 0–255 components and an alpha fraction, the form the palette tables use.
    static constexpr Color rgb8(std::uint8_t red, std::uint8_t green, std::uint8_t blue, float alpha = 1.0f) {
        return Color{red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
    }

    constexpr Color with_alpha(float alpha) const { return Color{r, g, b, alpha}; }
    constexpr Color scale_alpha(float factor) const { return Color{r, g, b, a * factor}; }
    constexpr bool is_transparent() const { return a <= 0.0f; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color TRANSPARENT{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace ui
