/*
 * Turns a button kind into colours, border and shadow for four states. The active look is the
 * base: the hovered, pressed and disabled looks start from it and change only colours, so an edit
 * to a base look reaches the others. Colours come from the palette column selected at the moment
 * of the call, so a stored result goes stale when the theme flag changes.
 */
#include "ui/style/button_style.hpp"

#include "ui/style/palette.hpp"

namespace ui {
namespace {

Shadow drop_shadow(float dark_alpha, float light_alpha, float dy, float blur) {
    return Shadow{palette().shadow.with_alpha(by_theme(dark_alpha, light_alpha)), Vector{0.0f, dy}, blur};
}

// Shared by kinds 1, 3, 5, 6 and unknown ones, without a shadow; the raised kinds add theirs
// afterwards.
ButtonAppearance neutral(float dark_hairline, float light_hairline, float radius) {
    const Palette& p = palette();
    return ButtonAppearance{
        .background = p.control,
        .text_color = p.text_primary,
        .border = Border{hairline(dark_hairline, light_hairline), 0.6f, radius},
        .shadow = {},
    };
}

}  // namespace

ButtonAppearance ButtonStyle::active() const {
    const Palette& p = palette();
    switch (kind) {
    case 0:
        return ButtonAppearance{p.accent, p.on_accent, Border{TRANSPARENT, 0.0f, 12.0f},
                                drop_shadow(0.34f, 0.34f, 10.0f, 20.0f)};
    case 2:
        return ButtonAppearance{p.accent_text.with_alpha(by_theme(0.08f, 0.06f)), p.accent_text,
                                Border{p.accent.with_alpha(by_theme(0.14f, 0.10f)), 0.6f, 999.0f}, {}};
    case 3: {
        ButtonAppearance a = neutral(0.06f, 0.08f, 12.0f);
        a.shadow = drop_shadow(0.044f, 0.04f, 4.0f, 12.0f);
        return a;
    }
    case 4:
        return ButtonAppearance{TRANSPARENT, p.text_muted, Border{TRANSPARENT, 0.0f, 14.0f}, {}};
    case 5: {
        ButtonAppearance a = neutral(0.05f, 0.08f, 14.0f);
        a.shadow = drop_shadow(0.044f, 0.04f, 4.0f, 12.0f);
        return a;
    }
    case 6: {
        ButtonAppearance a = neutral(0.05f, 0.08f, 12.0f);
        a.shadow = drop_shadow(0.033f, 0.03f, 4.0f, 10.0f);
        return a;
    }
    case 7:
        return ButtonAppearance{TRANSPARENT, p.text_secondary, Border{hairline(0.04f, 0.06f), 0.6f, 12.0f}, {}};
    default:  // 1 and unknown kinds
        return neutral(0.06f, 0.08f, 12.0f);
    }
}

ButtonAppearance ButtonStyle::hovered() const {
    const Palette& p = palette();
    ButtonAppearance a = active();
    switch (kind) {
    case 0: a.background = p.accent_hover; break;
    // Only the alpha changes, so the tint keeps its hue: in the dark theme 0.08 becomes 0.14 here
    // and 0.20 when pressed.
    case 2: a.background.a = by_theme(0.14f, 0.11f); break;
    case 4:
    case 7:
        a.background = p.control;
        a.text_color = p.text_primary;
        break;
    // These two look the same hovered as active; without this case the default would give them the
    // panel fill.
    case 5:
    case 6: break;
    default: a.background = p.panel; break;  // 1, 3 and unknown kinds
    }
    return a;
}

ButtonAppearance ButtonStyle::pressed() const {
    const Palette& p = palette();
    ButtonAppearance a = active();
    switch (kind) {
    case 0: a.background = p.accent_pressed; break;
    case 2: a.background.a = by_theme(0.20f, 0.17f); break;
    case 4:
        a.background = p.panel;
        a.text_color = p.text_primary;
        break;
    case 5: a.background = p.control_strong; break;
    // The base is active(), not hovered(), so kind 7 goes back to text_secondary when pressed,
    // although hovering shows text_primary.
    default: a.background = p.panel; break;  // 1, 3, 6, 7 (keeping its label) and unknown kinds
    }
    return a;
}

ButtonAppearance ButtonStyle::disabled() const {
    ButtonAppearance a = active();
    // Scaled rather than set, so a faint fill gets fainter: kind 2 in the dark theme goes from
    // 0.08 to 0.04.
    a.background = a.background.scale_alpha(0.5f);
    a.text_color = a.text_color.with_alpha(0.35f);
    return a;
}

}  // namespace ui
