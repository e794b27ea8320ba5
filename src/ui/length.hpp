#pragma once

#include <cstdint>

namespace ui {

// How much room an element asks for along one axis.
//   Shrink: its content's size.        Fill: the space left after shrink and fixed siblings.
//   FillPortion(n): n shares of that.  Fixed(px): exactly px.
struct Length {
    enum class Kind : std::uint8_t { Shrink, Fill, FillPortion, Fixed };

    Kind kind = Kind::Shrink;
    float value = 0.0f;  // portion for FillPortion, pixels for Fixed

    static constexpr Length shrink() { return {Kind::Shrink, 0.0f}; }
    static constexpr Length fill() { return {Kind::Fill, 1.0f}; }
    static constexpr Length fill_portion(std::uint16_t portion) { return {Kind::FillPortion, float(portion)}; }
    static constexpr Length fixed(float pixels) { return {Kind::Fixed, pixels}; }

    // Share of the free space: 0 for Shrink and Fixed, 1 for Fill, n for FillPortion(n).
    constexpr std::uint16_t fill_factor() const {
        switch (kind) {
        case Kind::Fill: return 1;
        case Kind::FillPortion: return std::uint16_t(value);
        default: return 0;
        }
    }
    constexpr bool is_fill() const { return fill_factor() != 0; }

    // The length a wrapper takes from its content: any fill becomes Fill, the rest Shrink.
    constexpr Length fluid() const { return is_fill() ? fill() : shrink(); }

    // The length of a row or column that encloses a child of length `child`.
    constexpr Length enclose(Length child) const {
        return kind == Kind::Shrink && child.is_fill() ? child : *this;
    }

    friend constexpr bool operator==(const Length&, const Length&) = default;
};

inline constexpr Length Shrink = Length::shrink();
inline constexpr Length Fill = Length::fill();
constexpr Length FillPortion(std::uint16_t portion) { return Length::fill_portion(portion); }
constexpr Length Fixed(float pixels) { return Length::fixed(pixels); }

}  // namespace ui
