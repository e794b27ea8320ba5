/*
 * Computes the colours and borders of text inputs and checkboxes for each state. The focused input
 * and the hovered and disabled checkboxes start from the active look and override parts of it,
 * while a disabled input is built anew with the same border helper. The palette is read on each
 * call.
 */
#include "ui/style/input_style.hpp"

#include "ui/style/palette.hpp"

namespace ui {
namespace {

// An exact match on 1, so kind 0 and unknown kinds alike take the ordinary branch wherever this is
// asked.
bool is_composer(std::uint8_t kind) { return kind == 1; }
float input_radius(std::uint8_t kind) { return is_composer(kind) ? 18.0f : 12.0f; }
Border input_border(std::uint8_t kind) { return Border{hairline(0.05f, 0.08f), 0.8f, input_radius(kind)}; }

}  // namespace

InputAppearance InputStyle::active() const {
    const Palette& p = palette();
    return InputAppearance{is_composer(kind) ? p.control_strong : p.control, input_border(kind)};
}

InputAppearance InputStyle::focused() const {
    InputAppearance a = active();
    const Color accent = palette().accent;
    a.border.color = is_composer(kind) ? accent.with_alpha(by_theme(0.24f, 0.20f))
                                       : accent.with_alpha(by_theme(0.16f, 0.18f));
    // The radius stays, but the line grows from 0.8 to 1.1 for kind 1 and to 1.0 otherwise.
    a.border.width = is_composer(kind) ? 1.1f : 1.0f;
    return a;
}

Color InputStyle::placeholder_color() const { return palette().text_muted; }
Color InputStyle::value_color() const { return palette().text_primary; }
Color InputStyle::disabled_color() const { return palette().text_muted.with_alpha(0.7f); }
Color InputStyle::selection_color() const { return palette().accent_text.with_alpha(0.22f); }
InputAppearance InputStyle::hovered() const { return active(); }

InputAppearance InputStyle::disabled() const {
    return InputAppearance{palette().rail, input_border(kind)};
}

CheckboxAppearance CheckboxStyle::active(bool checked) const {
    const Palette& p = palette();
    if (checked) {
        return CheckboxAppearance{p.accent, p.canvas, Border{p.accent.with_alpha(0.2f), 0.8f, 6.0f}, p.text_secondary};
    }
    return CheckboxAppearance{p.control, TRANSPARENT, Border{hairline(0.08f, 0.08f), 0.8f, 6.0f}, p.text_secondary};
}

CheckboxAppearance CheckboxStyle::hovered(bool checked) const {
    CheckboxAppearance a = active(checked);
    // A checked box keeps its accent fill under the pointer; only the empty one changes.
    if (!checked) {
        a.background = palette().control_strong;
    }
    return a;
}

CheckboxAppearance CheckboxStyle::disabled(bool checked) const {
    CheckboxAppearance a = active(checked);
    // Replaces the alpha of the fill alone; border, mark and label keep theirs.
    a.background.a = 0.5f;
    return a;
}

}  // namespace ui
