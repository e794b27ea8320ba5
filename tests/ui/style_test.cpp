/*
 * Pins the colours, borders and shadows that the style types produce for the dark and light
 * themes. The theme is one global flag, ui::THEME_IS_LIGHT, read when an appearance is asked for,
 * so a test sets it through ThemeFlag before calling a style. Button and container looks are
 * mostly checked through tables, where each row names its flag, its style and the expected result.
 * Expected numbers are written out in full, so a change to the palette shows up here and has to be
 * made in both places.
 */
#include <gtest/gtest.h>

#include "ui/style/button_style.hpp"
#include "ui/style/container_style.hpp"
#include "ui/style/input_style.hpp"
#include "ui/style/palette.hpp"

namespace {

using ui::Color;

// Sets the theme flag for one test and puts it back afterwards.
class ThemeFlag {
public:
    // Takes the raw byte instead of a bool so that values other than 0 and 1 can be tried. The old
    // value is saved in the initialiser, before the body overwrites it.
    explicit ThemeFlag(std::uint8_t value) : saved_(ui::THEME_IS_LIGHT) { ui::THEME_IS_LIGHT = value; }
    // Runs on every way out of the scope, including an early return from a failed assertion, so
    // one test's theme does not leak into the next.
    ~ThemeFlag() { ui::THEME_IS_LIGHT = saved_; }

private:
    std::uint8_t saved_;
};

const Color kBlack = Color::rgb8(0, 0, 0);

TEST(Palette, FlagValueOneSelectsLightEveryOtherValueDark) {
    // The values 2, 7 and 255 are nonzero yet must give the dark theme, so the flag has to be
    // compared with 1 and not merely tested for being set.
    for (std::uint8_t flag : {0, 2, 7, 255}) {
        ThemeFlag theme(flag);
        EXPECT_EQ(ui::palette().canvas, Color::rgb8(18, 20, 24)) << int(flag);
        EXPECT_EQ(ui::PanelStyle{}.appearance().background, Color::rgb8(29, 32, 38)) << int(flag);
        EXPECT_EQ(ui::ButtonStyle{0}.active().background, Color::rgb8(88, 123, 232)) << int(flag);
    }
    ThemeFlag light(1);
    EXPECT_EQ(ui::palette().canvas, Color::rgb8(239, 243, 249));
    EXPECT_EQ(ui::PanelStyle{}.appearance().background, Color::rgb8(245, 248, 252));
}

// An appearance is a result with its colours already filled in: `dark` keeps its values after the
// flag changes, while a fresh call on the same style type picks up the new theme.
TEST(Palette, SameStyleGivesEachColumnsColoursBeforeAndAfterTheFlagChanges) {
    ThemeFlag theme(0);
    const ui::SurfaceAppearance dark = ui::SectionCardStyle{}.appearance();
    // Written directly, with no second guard; `theme` saved the original value earlier and still
    // restores it at the end.
    ui::THEME_IS_LIGHT = 1;
    const ui::SurfaceAppearance light = ui::SectionCardStyle{}.appearance();
    EXPECT_EQ(dark.border.color, Color::rgb8(255, 255, 255, 0.04f));
    EXPECT_EQ(light.border.color, Color::rgb8(18, 24, 38, 0.07f));
    EXPECT_NE(dark.background, light.background);
}

// One row of the button table: the theme flag and kind to set up, the state to ask for, and the
// two colours expected. `name` appears only in failure messages.
struct ButtonCase {
    const char* name;
    std::uint8_t flag;
    std::uint8_t kind;
    enum { Active, Hovered, Pressed, Disabled } state;
    Color background;
    Color label;
};

// Maps a row's state to the matching ButtonStyle call. Active leaves the switch and shares the
// final return, so every path yields a value. The caller must have set the theme flag already,
// since the colours are chosen in these calls.
ui::ButtonAppearance look(const ButtonCase& c) {
    const ui::ButtonStyle style{c.kind};
    switch (c.state) {
    case ButtonCase::Hovered: return style.hovered();
    case ButtonCase::Pressed: return style.pressed();
    case ButtonCase::Disabled: return style.disabled();
    case ButtonCase::Active: break;
    }
    return style.active();
}

TEST(ButtonStyle, BackgroundAndLabelPerKindAndState) {
    // Each disabled row expects the label at alpha 0.35. The disabled primary fill is the active
    // colour at alpha 0.5, while a fill that starts fully transparent stays at 0. Kind 42 is
    // outside the known kinds and has to fall back to a usual look instead of failing.
    const ButtonCase cases[] = {
        {"disabled primary, dark", 0, 0, ButtonCase::Disabled, Color::rgb8(88, 123, 232, 0.5f), Color::rgb8(248, 250, 255, 0.35f)},
        {"ghost disabled keeps a transparent fill", 0, 4, ButtonCase::Disabled, Color::rgb8(0, 0, 0, 0.0f), Color::rgb8(146, 152, 163, 0.35f)},
        {"ghost disabled, light", 1, 4, ButtonCase::Disabled, Color::rgb8(0, 0, 0, 0.0f), Color::rgb8(101, 112, 129, 0.35f)},
        {"hovered kind 7", 0, 7, ButtonCase::Hovered, Color::rgb8(35, 39, 45), Color::rgb8(231, 234, 240)},
        {"pressed kind 7 keeps its label", 0, 7, ButtonCase::Pressed, Color::rgb8(29, 32, 38), Color::rgb8(172, 178, 189)},
        {"hovered primary, light", 1, 0, ButtonCase::Hovered, Color::rgb8(59, 98, 222), Color::rgb8(248, 250, 255)},
        {"pressed primary, dark", 0, 0, ButtonCase::Pressed, Color::rgb8(68, 106, 234), Color::rgb8(248, 250, 255)},
        {"hovered neutral", 0, 1, ButtonCase::Hovered, Color::rgb8(29, 32, 38), Color::rgb8(231, 234, 240)},
        {"pill link hovered, dark", 0, 2, ButtonCase::Hovered, Color::rgb8(138, 171, 255, 0.14f), Color::rgb8(138, 171, 255)},
        {"pill link pressed, light", 1, 2, ButtonCase::Pressed, Color::rgb8(56, 92, 202, 0.17f), Color::rgb8(56, 92, 202)},
        {"pill link disabled halves its tint", 0, 2, ButtonCase::Disabled, Color::rgb8(138, 171, 255, 0.04f), Color::rgb8(138, 171, 255, 0.35f)},
        {"ghost pressed", 0, 4, ButtonCase::Pressed, Color::rgb8(29, 32, 38), Color::rgb8(231, 234, 240)},
        {"kind 5 pressed", 1, 5, ButtonCase::Pressed, Color::rgb8(224, 232, 243), Color::rgb8(28, 35, 47)},
        {"kind 3 hovered", 0, 3, ButtonCase::Hovered, Color::rgb8(29, 32, 38), Color::rgb8(231, 234, 240)},
        {"unknown kind looks neutral", 0, 42, ButtonCase::Active, Color::rgb8(35, 39, 45), Color::rgb8(231, 234, 240)},
    };
    for (const ButtonCase& c : cases) {
        // Lives for one iteration, so each row starts from the original flag and rows can be
        // reordered freely.
        ThemeFlag theme(c.flag);
        const ui::ButtonAppearance a = look(c);
        EXPECT_EQ(a.background, c.background) << c.name;
        EXPECT_EQ(a.text_color, c.label) << c.name;
    }
}

TEST(ButtonStyle, DisabledPrimaryKeepsItsShadowAndHoverKeepsBorderRadiusShadow) {
    ThemeFlag theme(0);
    const ui::ButtonAppearance disabled = ui::ButtonStyle{0}.disabled();
    // The shadow keeps its full 0.34 alpha even though the disabled fill is faded to half.
    EXPECT_EQ(disabled.shadow.color, Color::rgb8(0, 0, 0, 0.34f));
    EXPECT_EQ(disabled.shadow.offset, (ui::Vector{0.0f, 10.0f}));
    EXPECT_EQ(disabled.shadow.blur, 20.0f);
    // Covers kinds 0 to 7 in three states each, 24 appearances. Each is compared with the active
    // look of its own kind, so the test needs no numbers and keeps holding when the table's values
    // change.
    for (std::uint8_t kind = 0; kind < 8; ++kind) {
        const ui::ButtonStyle style{kind};
        for (const ui::ButtonAppearance& a : {style.hovered(), style.pressed(), style.disabled()}) {
            EXPECT_EQ(a.border, style.active().border) << int(kind);
            EXPECT_EQ(a.shadow, style.active().shadow) << int(kind);
        }
    }
}

// Compares whole appearances, so fill, label, border and shadow must all stay unchanged on hover,
// in both themes.
TEST(ButtonStyle, HoveredKindsFiveAndSixLookActive) {
    for (std::uint8_t flag : {0, 1}) {
        ThemeFlag theme(flag);
        EXPECT_EQ(ui::ButtonStyle{5}.hovered(), ui::ButtonStyle{5}.active());
        EXPECT_EQ(ui::ButtonStyle{6}.hovered(), ui::ButtonStyle{6}.active());
    }
}

TEST(ButtonStyle, BordersAndShadowsFromTheTable) {
    ThemeFlag theme(1);
    // Border values are given as colour, width and corner radius, so this one is 0.6 wide with a
    // radius of 12.
    EXPECT_EQ(ui::ButtonStyle{1}.active().border, (ui::Border{Color::rgb8(18, 24, 38, 0.08f), 0.6f, 12.0f}));
    EXPECT_EQ(ui::ButtonStyle{2}.active().border, (ui::Border{Color::rgb8(61, 94, 203, 0.10f), 0.6f, 999.0f}));
    EXPECT_EQ(ui::ButtonStyle{4}.active().border.width, 0.0f);
    EXPECT_EQ(ui::ButtonStyle{6}.active().shadow, (ui::Shadow{Color::rgb8(0, 0, 0, 0.03f), {0.0f, 4.0f}, 10.0f}));
    EXPECT_FALSE(ui::ButtonStyle{7}.active().shadow.is_visible());
}

// Focus is checked on kind 1, whose radius is 18, against 12 for kind 0 in the next test.
TEST(InputStyle, FocusedComposerFieldInDark) {
    ThemeFlag theme(0);
    const ui::InputAppearance a = ui::InputStyle{1}.focused();
    EXPECT_EQ(a.border.color, Color::rgb8(88, 123, 232, 0.24f));
    EXPECT_EQ(a.border.width, 1.1f);
    EXPECT_EQ(a.border.radius, 18.0f);
    EXPECT_EQ(a.background, Color::rgb8(42, 46, 54));
}

TEST(InputStyle, KindsStatesAndColours) {
    ThemeFlag theme(1);
    const ui::InputStyle field{0};
    // Hovering has no look of its own for this kind, whereas focus widens the border from 0.8 to
    // 1.0 and changes its colour.
    EXPECT_EQ(field.hovered(), field.active());
    EXPECT_EQ(field.active(), (ui::InputAppearance{Color::rgb8(252, 253, 255), {Color::rgb8(18, 24, 38, 0.08f), 0.8f, 12.0f}}));
    EXPECT_EQ(field.focused().border, (ui::Border{Color::rgb8(61, 94, 203, 0.18f), 1.0f, 12.0f}));
    EXPECT_EQ(field.disabled().background, Color::rgb8(229, 236, 245));
    EXPECT_EQ(ui::InputStyle{1}.disabled().border.radius, 18.0f);
    EXPECT_EQ(field.placeholder_color(), Color::rgb8(101, 112, 129));
    EXPECT_EQ(field.value_color(), Color::rgb8(28, 35, 47));
    // The same colour as the placeholder above, at alpha 0.7.
    EXPECT_EQ(field.disabled_color(), Color::rgb8(101, 112, 129, 0.7f));
    EXPECT_EQ(field.selection_color(), Color::rgb8(56, 92, 202, 0.22f));
}

// Expectations come from the current palette instead of fixed numbers, so the same checks serve
// both themes.
TEST(CheckboxStyle, CheckedMarkUsesCanvasAndHoverChangesOnlyUncheckedBox) {
    for (std::uint8_t flag : {0, 1}) {
        ThemeFlag theme(flag);
        const ui::CheckboxStyle style;
        EXPECT_EQ(style.active(true).icon_color, ui::palette().canvas);
        EXPECT_EQ(style.hovered(true), style.active(true));
        EXPECT_EQ(style.hovered(false).background, ui::palette().control_strong);
        // An unchecked box still has a mark colour, but a transparent one, so nothing shows.
        EXPECT_EQ(style.active(false).icon_color, ui::TRANSPARENT);
        EXPECT_EQ(style.disabled(true).background, ui::palette().accent.with_alpha(0.5f));
        // Exact comparison of floats works here because the alpha is passed through as given and
        // not calculated.
        EXPECT_EQ(style.active(false).border.color.a, 0.08f);
        EXPECT_EQ(style.active(true).border, (ui::Border{ui::palette().accent.with_alpha(0.2f), 0.8f, 6.0f}));
        EXPECT_EQ(style.disabled(false).text_color, ui::palette().text_secondary);
    }
}

TEST(ContainerStyle, BubbleRoleOneDrawsNothing) {
    for (std::uint8_t flag : {0, 1}) {
        ThemeFlag theme(flag);
        const ui::SurfaceAppearance a = ui::BubbleStyle{1}.appearance();
        // The fill is white at alpha 0, so it is the alpha, not the colour channels, that makes it
        // invisible.
        EXPECT_EQ(a.background, Color::rgb8(255, 255, 255, 0.0f));
        EXPECT_EQ(a.border.radius, 0.0f);
        EXPECT_EQ(a.border.width, 0.0f);
        EXPECT_FALSE(a.shadow.is_visible());
    }
}

struct SurfaceCase {
    const char* name;
    std::uint8_t flag;
    // Holds any of the container style types, which lets one table cover them all and
    // appearance_of pick the right one.
    ui::ContainerStyle style;
    ui::SurfaceAppearance expected;
};

TEST(ContainerStyle, SurfacesFromTheTable) {
    // Visible borders in the dark rows are white at a low alpha, those in the light rows are this
    // ink colour, so a row with the wrong flag fails on its border as well as its fill.
    const Color white = Color::rgb8(255, 255, 255);
    const Color ink = Color::rgb8(18, 24, 38);
    const SurfaceCase cases[] = {
        {"panel dark", 0, ui::PanelStyle{},
         {std::nullopt, Color::rgb8(29, 32, 38), {white.with_alpha(0.05f), 0.8f, 20.0f}, {kBlack.with_alpha(0.055f), {0, 8}, 20}}},
        {"composer light", 1, ui::ComposerStyle{},
         {std::nullopt, Color::rgb8(245, 248, 252, 0.98f), {ink.with_alpha(0.10f), 0.8f, 22.0f}, {kBlack.with_alpha(0.12f), {0, 14}, 30}}},
        {"pill dark", 0, ui::PillStyle{},
         {std::nullopt, Color::rgb8(42, 46, 54, 0.62f), {white.with_alpha(0.05f), 0.7f, 999.0f}, {}}},
        {"success badge light", 1, ui::ToneBadgeStyle{1},
         {std::nullopt, Color::rgb8(57, 138, 93, 0.13f), {ink.with_alpha(0.08f), 0.7f, 999.0f}, {}}},
        {"warning badge dark", 0, ui::ToneBadgeStyle{2},
         {std::nullopt, Color::rgb8(198, 151, 71, 0.18f), {white.with_alpha(0.05f), 0.7f, 999.0f}, {}}},
        {"tone 0 is the pill", 0, ui::ToneBadgeStyle{0}, ui::PillStyle{}.appearance()},
        {"unlit accent bar", 0, ui::AccentBarStyle{0}, {std::nullopt, white.with_alpha(0.0f), {ui::TRANSPARENT, 0.0f, 999.0f}, {}}},
        {"lit accent bar light", 1, ui::AccentBarStyle{1}, {std::nullopt, Color::rgb8(61, 94, 203), {ui::TRANSPARENT, 0.0f, 999.0f}, {}}},
        {"plain state card light", 1, ui::StateCardStyle{0},
         {std::nullopt, Color::rgb8(229, 236, 245, 0.82f), {ink.with_alpha(0.05f), 0.6f, 14.0f}, {}}},
        {"lit state card dark", 0, ui::StateCardStyle{1},
         {std::nullopt, Color::rgb8(29, 32, 38), {white.with_alpha(0.04f), 0.8f, 14.0f}, {}}},
        {"overlay light", 1, ui::OverlayStyle{}, {std::nullopt, ink.with_alpha(0.04f), {}, {}}},
        {"field shell dark", 0, ui::FieldShellStyle{},
         {std::nullopt, Color::rgb8(35, 39, 45, 0.78f), {white.with_alpha(0.05f), 0.8f, 999.0f}, {}}},
        {"brand chip dark", 0, ui::BrandChipStyle{1},
         {std::nullopt, Color::rgb8(29, 32, 38), {white.with_alpha(0.06f), 0.8f, 14.0f}, {kBlack.with_alpha(0.055f), {0, 6}, 14}}},
        {"sidebar panel is the sidebar column", 1, ui::SidebarPanelStyle{},
         {std::nullopt, Color::rgb8(239, 243, 249), {ink.with_alpha(0.07f), 0.8f, 0.0f}, {}}},
        {"canvas", 1, ui::CanvasStyle{}, {std::nullopt, Color::rgb8(239, 243, 249), {}, {}}},
        {"bubble of another speaker", 0, ui::BubbleStyle{7}, {std::nullopt, Color::rgb8(23, 26, 31), {ui::TRANSPARENT, 0.0f, 16.0f}, {}}},
    };
    for (const SurfaceCase& c : cases) {
        ThemeFlag theme(c.flag);
        // Compares the complete appearance, so a row whose last braces are empty also requires
        // that the style has no shadow.
        EXPECT_EQ(ui::appearance_of(c.style), c.expected) << c.name;
    }
}

}  // namespace
