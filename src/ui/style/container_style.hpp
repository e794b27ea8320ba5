#pragma once

#include <cstdint>
#include <variant>

#include "ui/appearance.hpp"

namespace ui {

// The closed set of container surfaces. Each `appearance()` reads THEME_IS_LIGHT when called,
// computes from constants and allocates nothing. No style sets a text colour.

struct CanvasStyle {  // the window canvas: canvas colour, no border, no shadow
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const CanvasStyle&, const CanvasStyle&) = default;
};
struct PanelStyle {  // the standard panel
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const PanelStyle&, const PanelStyle&) = default;
};
struct SidebarCardStyle {  // cards of the sidebar, the Chat page and the session header
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const SidebarCardStyle&, const SidebarCardStyle&) = default;
};
struct SectionCardStyle {  // section cards and titled groups
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const SectionCardStyle&, const SectionCardStyle&) = default;
};
struct IntroPanelStyle {  // page intros
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const IntroPanelStyle&, const IntroPanelStyle&) = default;
};
struct InsetTileStyle {  // metric tiles, key-value rows, field cards, inset boxes
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const InsetTileStyle&, const InsetTileStyle&) = default;
};
struct FieldShellStyle {  // the block of a labelled form field
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const FieldShellStyle&, const FieldShellStyle&) = default;
};
struct PillStyle {  // pills and top-bar notices
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const PillStyle&, const PillStyle&) = default;
};
struct ToneBadgeStyle {  // tone 0 the pill surface, 1 success (green), any other warning (amber)
    std::uint8_t tone = 0;
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const ToneBadgeStyle&, const ToneBadgeStyle&) = default;
};
struct AccentBarStyle {  // the thin accent bar, lit when the flag is non-zero
    std::uint8_t lit = 0;
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const AccentBarStyle&, const AccentBarStyle&) = default;
};
struct StateCardStyle {  // selectable cards: non-zero state draws the lit card
    std::uint8_t state = 0;
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const StateCardStyle&, const StateCardStyle&) = default;
};
struct BubbleStyle {  // transcript bubbles: 0 user, 1 assistant (invisible), 2 reply in progress, other 3
    std::uint8_t role = 0;
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const BubbleStyle&, const BubbleStyle&) = default;
};
struct ComposerStyle {  // the Chat composer
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const ComposerStyle&, const ComposerStyle&) = default;
};
struct RailStyle {  // the navigation rail
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const RailStyle&, const RailStyle&) = default;
};
struct SidebarColumnStyle {  // the sidebar column
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const SidebarColumnStyle&, const SidebarColumnStyle&) = default;
};
// The frame code calls the sidebar column's surface the sidebar panel; it is the same look.
using SidebarPanelStyle = SidebarColumnStyle;
struct FrameStyle {  // the top bar and the page header band
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const FrameStyle&, const FrameStyle&) = default;
};
struct OverlayStyle {  // faint overlays such as the rail dividers
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const OverlayStyle&, const OverlayStyle&) = default;
};
struct BrandChipStyle {  // the brand chip at the head of the rail
    std::uint8_t kind = 1;
    SurfaceAppearance appearance() const;
    friend constexpr bool operator==(const BrandChipStyle&, const BrandChipStyle&) = default;
};

using ContainerStyle =
    std::variant<CanvasStyle, PanelStyle, SidebarCardStyle, SectionCardStyle, IntroPanelStyle, InsetTileStyle,
                 FieldShellStyle, PillStyle, ToneBadgeStyle, AccentBarStyle, StateCardStyle, BubbleStyle,
                 ComposerStyle, RailStyle, SidebarColumnStyle, FrameStyle, OverlayStyle, BrandChipStyle>;

// The surface of whichever style `style` holds.
SurfaceAppearance appearance_of(const ContainerStyle& style);

}  // namespace ui
