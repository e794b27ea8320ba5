#pragma once

#include <cstdint>

#include "ui/appearance.hpp"

namespace ui {

// The look of a text input: kind 0 the ordinary field (radius 12), kind 1 the composer's
// message field (radius 18). Unknown kinds look like kind 0. Reads THEME_IS_LIGHT per call.
struct InputStyle {
    std::uint8_t kind = 0;

    InputAppearance active() const;
    InputAppearance focused() const;
    Color placeholder_color() const;
    Color value_color() const;
    Color disabled_color() const;
    Color selection_color() const;
    InputAppearance hovered() const;  // the same as active: inputs have no hover look
    InputAppearance disabled() const;

    friend constexpr bool operator==(const InputStyle&, const InputStyle&) = default;
};

// The look of a checkbox; each operation is given whether the box is checked.
struct CheckboxStyle {
    CheckboxAppearance active(bool checked) const;
    CheckboxAppearance hovered(bool checked) const;
    CheckboxAppearance disabled(bool checked) const;

    friend constexpr bool operator==(const CheckboxStyle&, const CheckboxStyle&) = default;
};

}  // namespace ui
