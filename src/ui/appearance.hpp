#pragma once

#include <optional>

#include "ui/color.hpp"
#include "ui/geometry.hpp"

namespace ui {

struct Border {
    Color color = TRANSPARENT;
    float width = 0.0f;
    float radius = 0.0f;  // same on every corner; 999 means a capsule
    friend constexpr bool operator==(const Border&, const Border&) = default;
};

struct Shadow {
    Color color = TRANSPARENT;
    Vector offset;
    float blur = 0.0f;
    constexpr bool is_visible() const { return !color.is_transparent(); }
    friend constexpr bool operator==(const Shadow&, const Shadow&) = default;
};

// How a container surface is drawn.
struct SurfaceAppearance {
    std::optional<Color> text_color;  // unset: contained texts keep their own colour
    Color background = TRANSPARENT;
    Border border;
    Shadow shadow;
    friend constexpr bool operator==(const SurfaceAppearance&, const SurfaceAppearance&) = default;
};

struct ButtonAppearance {
    Color background = TRANSPARENT;
    Color text_color;  // colour of a label that has none of its own
    Border border;
    Shadow shadow;
    friend constexpr bool operator==(const ButtonAppearance&, const ButtonAppearance&) = default;
};

// The field itself; placeholder, value, disabled and selection colours are asked for separately.
struct InputAppearance {
    Color background = TRANSPARENT;
    Border border;
    friend constexpr bool operator==(const InputAppearance&, const InputAppearance&) = default;
};

struct CheckboxAppearance {
    Color background = TRANSPARENT;  // the box
    Color icon_color = TRANSPARENT;  // the check mark
    Border border;
    Color text_color;  // the label
    friend constexpr bool operator==(const CheckboxAppearance&, const CheckboxAppearance&) = default;
};

}  // namespace ui
