/*
 * Holds the numbers behind the container surfaces and turns them into a background, border and
 * shadow. A style fills a Surface row and passes it to make(), which picks the dark or light
 * alphas by the theme flag at the time of the call; appearance_of() reaches the same methods
 * through the variant. No result is cached here, so a surface must be asked for again after a
 * theme change.
 */
#include "ui/style/container_style.hpp"

#include "ui/style/palette.hpp"

namespace ui {
namespace {

// A surface from the style tables: background, hairline border (dark/light alpha, width),
// radius and an optional drop shadow straight down.
struct Surface {
    // Many styles below fill these fields by position, so the order is part of their rows; as the
    // rest are all floats, a swap would compile and silently change the looks.
    Color background{};
    float border_dark = 0.0f;
    float border_light = 0.0f;
    float border_width = 0.0f;
    float radius = 0.0f;
    float shadow_dark = 0.0f;
    float shadow_light = 0.0f;
    float shadow_dy = 0.0f;
    float shadow_blur = 0.0f;
};

SurfaceAppearance make(const Surface& s) {
    SurfaceAppearance a;
    a.background = s.background;
    if (s.border_width > 0.0f) {
        a.border = Border{hairline(s.border_dark, s.border_light), s.border_width, s.radius};
    } else {
        // The radius travels in the border, so a surface without a visible line still needs one to
        // keep its corners, as the accent bar does with 999.
        a.border = Border{TRANSPARENT, 0.0f, s.radius};
    }
    // One non-zero alpha is enough to make a shadow; rows that stop after the radius leave both at
    // 0 and get none.
    if (s.shadow_dark > 0.0f || s.shadow_light > 0.0f) {
        a.shadow = Shadow{palette().shadow.with_alpha(by_theme(s.shadow_dark, s.shadow_light)),
                          Vector{0.0f, s.shadow_dy}, s.shadow_blur};
    }
    return a;
}

Color tinted(Color base, float dark_alpha, float light_alpha) { return base.with_alpha(by_theme(dark_alpha, light_alpha)); }

}  // namespace

SurfaceAppearance CanvasStyle::appearance() const { return make({.background = palette().canvas}); }

SurfaceAppearance PanelStyle::appearance() const {
    // Read in field order: hairline alpha 0.05 dark or 0.08 light, width 0.8, radius 20, then
    // shadow alpha 0.055 or 0.06, 8 down, blur 20.
    return make({palette().panel, 0.05f, 0.08f, 0.8f, 20.0f, 0.055f, 0.06f, 8.0f, 20.0f});
}

SurfaceAppearance SidebarCardStyle::appearance() const {
    return make({palette().panel, 0.05f, 0.08f, 0.8f, 18.0f, 0.055f, 0.05f, 8.0f, 20.0f});
}

SurfaceAppearance SectionCardStyle::appearance() const {
    return make({palette().panel, 0.04f, 0.07f, 0.8f, 16.0f});
}

SurfaceAppearance IntroPanelStyle::appearance() const {
    return make({palette().panel, 0.06f, 0.08f, 0.8f, 18.0f, 0.077f, 0.08f, 10.0f, 24.0f});
}

SurfaceAppearance InsetTileStyle::appearance() const {
    return make({palette().control, 0.05f, 0.08f, 0.8f, 14.0f});
}

SurfaceAppearance FieldShellStyle::appearance() const {
    return make({tinted(palette().control, 0.78f, 0.92f), 0.05f, 0.07f, 0.8f, 999.0f});
}

SurfaceAppearance PillStyle::appearance() const {
    return make({tinted(palette().control_strong, 0.62f, 0.58f), 0.05f, 0.08f, 0.7f, 999.0f});
}

SurfaceAppearance ToneBadgeStyle::appearance() const {
    if (tone == 0) {
        return PillStyle{}.appearance();
    }
    const Palette& p = palette();
    // These fills carry their own alpha in the palette (success 0.16 dark, 0.13 light), so they
    // are not tinted here as the pill is.
    return make({tone == 1 ? p.success_fill : p.warning_fill, 0.05f, 0.08f, 0.7f, 999.0f});
}

SurfaceAppearance AccentBarStyle::appearance() const {
    return make({.background = lit != 0 ? palette().accent : WHITE.with_alpha(0.0f), .radius = 999.0f});
}

SurfaceAppearance StateCardStyle::appearance() const {
    const Palette& p = palette();
    if (state != 0) {
        return make({p.panel, 0.04f, 0.07f, 0.8f, 14.0f});
    }
    return make({tinted(p.rail, 0.74f, 0.82f), 0.03f, 0.05f, 0.6f, 14.0f});
}

SurfaceAppearance BubbleStyle::appearance() const {
    const Palette& p = palette();
    switch (role) {
    case 0: return make({.background = p.control, .radius = 16.0f});
    case 1: return make({.background = WHITE.with_alpha(0.0f), .radius = 0.0f});
    case 2: return make({.background = p.panel, .radius = 18.0f});
    default: return make({.background = p.rail, .radius = 16.0f});
    }
}

SurfaceAppearance ComposerStyle::appearance() const {
    return make({tinted(palette().panel, 0.94f, 0.98f), 0.08f, 0.10f, 0.8f, 22.0f, 0.132f, 0.12f, 14.0f, 30.0f});
}

SurfaceAppearance RailStyle::appearance() const { return make({palette().rail, 0.06f, 0.08f, 0.8f, 0.0f}); }

SurfaceAppearance SidebarColumnStyle::appearance() const {
    return make({palette().canvas, 0.04f, 0.07f, 0.8f, 0.0f});
}

SurfaceAppearance FrameStyle::appearance() const { return make({palette().rail, 0.05f, 0.07f, 0.8f, 0.0f}); }

SurfaceAppearance OverlayStyle::appearance() const {
    // The alpha is 0.04 in both themes; only the base colour changes, white in dark and ink in
    // light.
    return make({.background = palette().hairline.with_alpha(0.04f)});
}

SurfaceAppearance BrandChipStyle::appearance() const {
    return make({palette().panel, 0.06f, 0.08f, 0.8f, 14.0f, 0.055f, 0.06f, 6.0f, 14.0f});
}

SurfaceAppearance appearance_of(const ContainerStyle& style) {
    // The generic lambda is instantiated for each alternative, so a style added to the variant
    // without an appearance() fails to compile.
    return std::visit([](const auto& s) { return s.appearance(); }, style);
}

}  // namespace ui
