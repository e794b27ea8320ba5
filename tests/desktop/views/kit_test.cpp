/*
 * Builds widgets with the desktop::views helpers and compares the resulting element trees as plain
 * values; no window is opened. The usual path is to build an element, reach its container, column
 * and texts through get_if, and then check style, padding, spacing, size and colour. Colours are
 * fixed when an element is built, from the global ui::THEME_IS_LIGHT, so a test that checks
 * colours has to set that flag before it builds anything. Several tests end by comparing two whole
 * trees with ==, which holds sibling helpers to the same output without repeating each property.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "desktop/views/fields.hpp"
#include "desktop/views/kit.hpp"
#include "ui/layout.hpp"
#include "ui/testing.hpp"

namespace {

namespace views = desktop::views;

// The one message the trees can carry. Its equality operator is needed because std::variant can be
// compared only when its alternatives can, and the button test compares a pressed message with
// Msg(Go{}).
struct Go {
    friend bool operator==(const Go&, const Go&) = default;
};
using Msg = std::variant<Go>;
using El = ui::Element<Msg>;

// Sets the global theme flag for one scope and puts the former value back at its end. It has to be
// declared before the elements under test, since they take their colours while they are being
// built.
class Theme {
public:
    // The initialiser list runs before the body, so saved_ receives the old flag and not the new
    // one.
    explicit Theme(std::uint8_t flag) : saved_(ui::THEME_IS_LIGHT) { ui::THEME_IS_LIGHT = flag; }
    // Runs as well when an ASSERT leaves the test early, so a failing test does not pass its theme
    // on to the next one.
    ~Theme() { ui::THEME_IS_LIGHT = saved_; }

private:
    std::uint8_t saved_;
};

// The single child of a container element.
const El& content_of(const El& e) { return *e.get_if<ui::Container<Msg>>()->content; }
// The element must be a column and its child i a text, because both get_if results are
// dereferenced without a check. A child of another kind, such as a nested header column, has to be
// reached by hand.
const ui::Text& text_at(const El& column, std::size_t i) {
    return *column.get_if<ui::Column<Msg>>()->children.at(i).get_if<ui::Text>();
}

// An eyebrow that is absent, empty or made of white space counts as none. The last case includes
// the ideographic space U+3000, so a check for ASCII blanks alone would not pass.
TEST(SectionCard, BlankOrMissingEyebrowShowsTheTitleAlone) {
    for (std::optional<std::string_view> eyebrow : {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
                                                   std::optional<std::string_view>{" \t\u3000"}}) {
        const El card = views::section_card<Msg>("Agent board", eyebrow, ui::column<Msg>(ui::text("body")));
        const auto& box = *card.get_if<ui::Container<Msg>>();
        EXPECT_EQ(box.props.style, ui::ContainerStyle(ui::SectionCardStyle{}));
        EXPECT_EQ(box.props.padding, (ui::Padding{10, 12}));
        const auto& column = *box.content->get_if<ui::Column<Msg>>();
        EXPECT_EQ(column.props.spacing, 8.0f);
        // Must hold before the children are read by index: the title and the body, with no slot
        // left for the eyebrow.
        ASSERT_EQ(column.children.size(), 2u);
        const ui::Text& title = text_at(*box.content, 0);
        EXPECT_EQ(title.props.content, "Agent board");
        EXPECT_EQ(title.props.size, 14.0f);
        // Collects the texts of the whole tree, so an empty or blank eyebrow text left anywhere in
        // the card would show up as a third entry.
        EXPECT_EQ(ui::testing::texts(card), (std::vector<std::string>{"Agent board", "body"}));
    }
}

// The outer spaces of the eyebrow are kept: blankness decides whether it is shown, but the shown
// text is not trimmed.
TEST(SectionCard, SpacedEyebrowIsShownAsGivenAboveTheTitle) {
    Theme theme(1);
    const El card = views::section_card<Msg>("Lanes", "  Profiles ", ui::column<Msg>(ui::text("x").width(ui::Fill)));
    const El& column = content_of(card);
    // With an eyebrow the first child is no longer the title but a nested column holding eyebrow
    // and title, which gives the two a tighter spacing (3) than the one between title and body
    // (8).
    const auto& header = *column.get_if<ui::Column<Msg>>()->children[0].get_if<ui::Column<Msg>>();
    EXPECT_EQ(header.props.spacing, 3.0f);
    const ui::Text& eyebrow = *header.children[0].get_if<ui::Text>();
    EXPECT_EQ(eyebrow.props.content, "  Profiles ");
    EXPECT_EQ(eyebrow.props.size, 10.0f);
    EXPECT_EQ(eyebrow.props.color, ui::LIGHT_PALETTE.text_secondary);
    EXPECT_EQ(header.children[1].get_if<ui::Text>()->props.content, "Lanes");
    EXPECT_EQ(ui::layout::width_of(card), ui::Fill);  // fills because its body fills
    // The counterpart: a body that does not fill leaves the card shrinking, so the width is taken
    // from the body and is not a fixed choice of the card.
    EXPECT_EQ(ui::layout::width_of(El(views::section_card<Msg>("a", {}, ui::column<Msg>(ui::text("b"))))), ui::Shrink);
}

// Counts characters, not bytes. The ten Chinese characters take 30 bytes in UTF-8; the last eight
// bytes would start in the middle of a character, while the last eight characters drop just the
// first two. Input of eight characters or fewer comes back whole, the empty string included.
TEST(TailChars, LastEightCharactersNeverBytes) {
    EXPECT_EQ(views::tail_chars("abc"), "abc");
    EXPECT_EQ(views::tail_chars("123456789"), "23456789");
    EXPECT_EQ(views::tail_chars("一二三四五六七八九十"), "三四五六七八九十");
    EXPECT_EQ(views::tail_chars("12345678"), "12345678");
    EXPECT_EQ(views::tail_chars(""), "");
}

// An empty value must still produce its text element. That element has the Fill width, and the
// tile as a whole fills too, so a tile without data takes the same room in a row as its
// neighbours.
TEST(MetricTile, EmptyValueStillFillsAndKeepsItsLabelLine) {
    Theme theme(0);
    const El tile = views::metric_tile<Msg>("Sessions", "");
    const auto& box = *tile.get_if<ui::Container<Msg>>();
    EXPECT_EQ(box.props.style, ui::ContainerStyle(ui::InsetTileStyle{}));
    EXPECT_EQ(box.props.padding, (ui::Padding{4, 8}));
    const ui::Text& label = text_at(*box.content, 0);
    // Reading index 1 relies on the empty value having its own child after the label.
    const ui::Text& value = text_at(*box.content, 1);
    EXPECT_EQ(label.props.content, "Sessions");
    EXPECT_EQ(label.props.size, 10.0f);
    EXPECT_EQ(label.props.color, ui::DARK_PALETTE.text_secondary);
    EXPECT_EQ(value.props.content, "");
    EXPECT_EQ(value.props.size, 11.0f);
    EXPECT_EQ(value.props.line_height, 1.25f);
    EXPECT_EQ(value.props.width, ui::Fill);
    EXPECT_EQ(ui::layout::width_of(tile), ui::Fill);
}

// The description carries the Fill width and the muted colour, while the title above it uses the
// primary colour and the larger size.
TEST(PageIntro, TitleAboveFillingDescription) {
    Theme theme(0);
    const El intro = views::page_intro<Msg>("Selected lane", "Choose a lane.");
    const auto& box = *intro.get_if<ui::Container<Msg>>();
    EXPECT_EQ(box.props.style, ui::ContainerStyle(ui::IntroPanelStyle{}));
    EXPECT_EQ(box.props.padding, ui::Padding(14));
    EXPECT_EQ(box.content->get_if<ui::Column<Msg>>()->props.spacing, 6.0f);
    const ui::Text& title = text_at(*box.content, 0);
    const ui::Text& description = text_at(*box.content, 1);
    EXPECT_EQ(title.props.size, 16.0f);
    EXPECT_EQ(title.props.color, ui::DARK_PALETTE.text_primary);
    EXPECT_EQ(description.props.size, 12.0f);
    EXPECT_EQ(description.props.line_height, 1.25f);
    EXPECT_EQ(description.props.color, ui::DARK_PALETTE.text_muted);
    EXPECT_EQ(description.props.width, ui::Fill);
}

// The three button helpers differ in kind, text size, padding and label colour, and leave the
// message to the caller. The kinds are 0 for primary, 1 for action and 2 for pill.
TEST(Buttons, BuiltWithoutAMessageInTheirKinds) {
    Theme theme(0);
    const El primary = views::primary_button<Msg>("Save binding");
    const El action = views::action_button<Msg>("Refresh");
    const El pill = views::pill_button<Msg>("Reveal");
    struct Case {
        // Points at the elements declared above, which outlive the table.
        const El* button;
        const char* label;
        std::uint8_t kind;
        float size;
        ui::Padding padding;
        // Empty when the label sets no colour of its own; of the three, just the pill button gives
        // its label an explicit one.
        std::optional<ui::Color> color;
    } cases[] = {
        {&primary, "Save binding", 0, 13, {8, 12}, std::nullopt},
        {&action, "Refresh", 1, 12, {8, 12}, std::nullopt},
        {&pill, "Reveal", 2, 12, {6, 10}, ui::DARK_PALETTE.accent_text},
    };
    for (const Case& c : cases) {
        // Looks the button up by its label, so a wrong label already fails here, before the
        // pointer is used.
        const auto* b = ui::testing::find_button(*c.button, c.label);
        ASSERT_NE(b, nullptr) << c.label;
        EXPECT_FALSE(b->press_message.has_value()) << c.label;
        EXPECT_EQ(b->props.style.kind, c.kind) << c.label;
        EXPECT_EQ(b->props.padding, c.padding) << c.label;
        const ui::Text& label = *b->content->get_if<ui::Text>();
        EXPECT_EQ(label.props.size, c.size) << c.label;
        EXPECT_EQ(label.props.line_height, 1.3f) << c.label;
        EXPECT_EQ(label.props.color, c.color) << c.label;
        EXPECT_EQ(ui::layout::width_of(*c.button), ui::Shrink) << c.label;
    }
    // The helper returns something that can still be completed: on_press attaches the message, and
    // the conversion to El comes last. Pressing the finished button by its label must then yield
    // that same message.
    const El completed = views::primary_button<Msg>("Save").on_press(Go{});
    EXPECT_EQ(ui::testing::press(completed, "Save"), Msg(Go{}));
}

// Same two lines as the metric tile, but the pill shrinks to its content even when the value is
// empty, where the tile fills.
TEST(StatPill, MutedLabelOverShrinkingValueOnAPanel) {
    Theme theme(1);
    const El stat = views::stat_pill<Msg>("Sessions", "");
    const auto& box = *stat.get_if<ui::Container<Msg>>();
    EXPECT_EQ(box.props.style, ui::ContainerStyle(ui::PanelStyle{}));
    EXPECT_EQ(box.props.padding, (ui::Padding{6, 8}));
    EXPECT_EQ(box.content->get_if<ui::Column<Msg>>()->props.spacing, 1.0f);
    const ui::Text& label = text_at(*box.content, 0);
    const ui::Text& value = text_at(*box.content, 1);
    EXPECT_EQ(label.props.size, 9.0f);
    EXPECT_EQ(label.props.color, ui::LIGHT_PALETTE.text_secondary);
    EXPECT_EQ(value.props.content, "");
    EXPECT_EQ(value.props.size, 11.0f);
    EXPECT_EQ(value.props.color, ui::LIGHT_PALETTE.text_primary);
    EXPECT_EQ(ui::layout::width_of(stat), ui::Shrink);
    // The owned variant takes a std::string and must build exactly the same tree as the one given
    // a literal. The next line asks the same of key_value_row and metric_tile. Both sides are
    // built under one theme, otherwise their colours would differ.
    EXPECT_EQ(El(views::stat_pill_owned<Msg>("a", std::string("b"))), El(views::stat_pill<Msg>("a", "b")));
    EXPECT_EQ(El(views::key_value_row<Msg>("a", std::string("b"))), El(views::metric_tile<Msg>("a", "b")));
}

// The hint follows the rule of the card's eyebrow: blank means no line at all, anything else is
// shown with its outer spaces.
TEST(LabeledField, BlankHintAddsNoLineAndAGivenHintKeepsItsSpaces) {
    Theme theme(0);
    // Counts the lines inside the field: caption and control make 2, and a shown hint would make
    // 3.
    const auto children = [](const El& field) {
        return field.get_if<ui::Container<Msg>>()->content->get_if<ui::Column<Msg>>()->children.size();
    };
    for (std::optional<std::string> hint : {std::optional<std::string>{}, std::optional<std::string>{""},
                                            std::optional<std::string>{" \u3000 "}}) {
        EXPECT_EQ(children(views::labeled_field<Msg>("Model id", hint, ui::text("x"))), 2u);
    }
    const El field = views::labeled_field<Msg>("Model id", std::string("  a hint "), ui::text("x"));
    const auto& box = *field.get_if<ui::Container<Msg>>();
    EXPECT_EQ(box.props.style, ui::ContainerStyle(ui::FieldShellStyle{}));
    EXPECT_EQ(box.props.padding, (ui::Padding{8, 10}));
    EXPECT_EQ(box.content->get_if<ui::Column<Msg>>()->props.spacing, 6.0f);
    const ui::Text& caption = text_at(*box.content, 0);
    const ui::Text& hint = text_at(*box.content, 1);
    EXPECT_EQ(caption.props.size, 11.0f);
    EXPECT_EQ(caption.props.color, ui::DARK_PALETTE.text_field_label);
    EXPECT_EQ(hint.props.content, "  a hint ");
    EXPECT_EQ(hint.props.size, 10.0f);
    EXPECT_EQ(hint.props.line_height, 1.15f);
    EXPECT_EQ(hint.props.color, ui::DARK_PALETTE.text_muted);
    // The control comes last, after caption and hint.
    EXPECT_EQ(text_at(*box.content, 2).props.content, "x");
}

// Shows that the two field helpers differ in one property only, and that the width of a field is
// taken from its control.
TEST(LabeledField, VariantsDifferOnlyInSurfaceAndFollowTheirControl) {
    // Builds a fresh control per call, so the comparison below is between two separately built
    // trees.
    const auto filling = [] { return El(ui::text_input<Msg>("", "").width(ui::Fill)); };
    El input = views::labeled_input_field<Msg>("Key", std::string("hint"), filling());
    El field = views::labeled_field<Msg>("Key", std::string("hint"), filling());
    EXPECT_EQ(ui::layout::width_of(input), ui::Fill);
    EXPECT_EQ(ui::layout::width_of(El(views::labeled_field<Msg>("Key", {}, ui::row<Msg>(ui::text("a"))))), ui::Shrink);
    EXPECT_EQ(input.get_if<ui::Container<Msg>>()->props.style, ui::ContainerStyle(ui::InsetTileStyle{}));
    // Gives the input field the surface of the other one. If the trees are equal after that, the
    // surface was the sole difference; this is why both are not const.
    input.get_if<ui::Container<Msg>>()->props.style = ui::FieldShellStyle{};
    EXPECT_EQ(input, field);

    // A titled group uses the surface and padding of a section card, but its title has the size of
    // a field caption, 11 instead of 14.
    const El group = views::titled_group<Msg>("Language", ui::column<Msg>(filling()));
    const auto& box = *group.get_if<ui::Container<Msg>>();
    EXPECT_EQ(box.props.style, ui::ContainerStyle(ui::SectionCardStyle{}));
    EXPECT_EQ(box.props.padding, (ui::Padding{10, 12}));
    EXPECT_EQ(text_at(*box.content, 0).props.size, 11.0f);
    EXPECT_EQ(ui::layout::width_of(group), ui::Fill);
}

// Runs the table under both themes. The tone numbers are 1 for success and 2 for warning, each
// with the matching text colour of the active palette.
TEST(Badges, PillsAndToneChips) {
    for (std::uint8_t flag : {0, 1}) {
        Theme theme(flag);
        const ui::Palette& p = flag == 1 ? ui::LIGHT_PALETTE : ui::DARK_PALETTE;
        // Has to follow the Theme guard: the chips are built while this table is initialised and
        // pick up their label colour then.
        const struct {
            El chip;
            ui::ContainerStyle style;
            ui::Color color;
        } cases[] = {
            {views::pill<Msg>("Healthy"), ui::PillStyle{}, p.text_pill},
            {views::success_badge<Msg>("Ready"), ui::ToneBadgeStyle{1}, p.success_text},
            {views::warning_badge<Msg>("Blocked"), ui::ToneBadgeStyle{2}, p.warning_text},
        };
        for (const auto& c : cases) {
            const auto& box = *c.chip.get_if<ui::Container<Msg>>();
            EXPECT_EQ(box.props.style, c.style);
            EXPECT_EQ(box.props.padding, (ui::Padding{3, 7}));
            const ui::Text& label = *box.content->get_if<ui::Text>();
            EXPECT_EQ(label.props.size, 10.0f);
            EXPECT_EQ(label.props.color, c.color);
        }
    }
    EXPECT_EQ(El(views::pill<Msg>("same")), El(views::pill_owned<Msg>(std::string("same"))));
    // An empty pill still holds one text, so its list of texts has one empty entry and is not
    // itself empty.
    EXPECT_EQ(ui::testing::texts(El(views::pill<Msg>(""))), (std::vector<std::string>{""}));
}

// Writes the flag directly because it needs both themes in one test. It is back at 0 before the
// first check, so an early return from the ASSERT leaves no light theme behind, and the trees must
// differ by what they stored when built.
TEST(ThemeSwitch, SameTreeShapeOtherColours) {
    ui::THEME_IS_LIGHT = 0;
    const El dark = views::title_row<Msg>("Thread state", "Quick controls");
    ui::THEME_IS_LIGHT = 1;
    const El light = views::title_row<Msg>("Thread state", "Quick controls");
    ui::THEME_IS_LIGHT = 0;
    EXPECT_NE(dark, light);
    EXPECT_EQ(ui::testing::texts(dark), ui::testing::texts(light));
    const auto& row = *light.get_if<ui::Row<Msg>>();
    EXPECT_EQ(row.props.align, ui::Alignment::Center);
    EXPECT_EQ(row.props.spacing, 0.0f);
    ASSERT_EQ(row.children.size(), 3u);
    EXPECT_EQ(row.children[0].get_if<ui::Text>()->props.color, ui::LIGHT_PALETTE.text_primary);
    EXPECT_EQ(row.children[0].get_if<ui::Text>()->props.size, 13.0f);
    // The filling space between the two texts takes up the spare width and pushes the second text
    // to the far end, which is why the row itself needs no spacing.
    EXPECT_EQ(row.children[1].get_if<ui::Space>()->props.width, ui::Fill);
    EXPECT_EQ(row.children[2].get_if<ui::Text>()->props.color, ui::LIGHT_PALETTE.text_secondary);
    EXPECT_EQ(row.children[2].get_if<ui::Text>()->props.size, 10.0f);
    EXPECT_EQ(El(views::title_row_owned<Msg>("a", std::string("b"))), El(views::title_row<Msg>("a", "b")));
}

TEST(DetailField, TransparentLabelAboveFillingValue) {
    Theme theme(1);
    const El field = views::detail_field<Msg>("Path", "/tmp/project");
    const auto& box = *field.get_if<ui::Container<Msg>>();
    // No style at all, as opposed to a style with a transparent colour: the field draws no surface
    // of its own.
    EXPECT_FALSE(box.props.style.has_value());
    EXPECT_EQ(box.props.padding, (ui::Padding{2, 0}));
    EXPECT_EQ(box.content->get_if<ui::Column<Msg>>()->props.spacing, 2.0f);
    EXPECT_EQ(text_at(*box.content, 0).props.color, ui::LIGHT_PALETTE.text_secondary);
    EXPECT_EQ(text_at(*box.content, 1).props.size, 11.0f);
    EXPECT_EQ(text_at(*box.content, 1).props.width, ui::Fill);
    EXPECT_EQ(field, El(views::detail_field_owned<Msg>("Path", std::string("/tmp/project"))));
}

// Pins the colours as numbers, where the other tests compare against the palette itself and would
// not notice a changed palette entry.
TEST(TextPalette, FrameNamesLeadToTheOnePalette) {
    Theme theme(0);
    EXPECT_EQ(views::muted_text_color(), ui::Color::rgb8(172, 178, 189));  // #ACB2BD
    EXPECT_EQ(views::dim_text_color(), ui::Color::rgb8(146, 152, 163));    // #9298A3
    EXPECT_EQ(views::label_text_color(), ui::Color::rgb8(182, 191, 214));  // #B6BFD6
    EXPECT_EQ(views::canvas_background_color(), ui::Color::rgb8(18, 20, 24));
    // Switches to light in the middle of the test through the views name of the flag. The
    // functions called below must return light values at once, so they have to read the flag on
    // each call and may not keep a colour.
    views::THEME_IS_LIGHT = 1;
    EXPECT_EQ(views::primary_text_color(), ui::Color::rgb8(28, 35, 47));   // #1C232F
    EXPECT_EQ(views::pill_text_color(), ui::Color::rgb8(72, 84, 102));     // #485466
    EXPECT_EQ(views::accent_text_color(), ui::Color::rgb8(56, 92, 202));   // #385CCA
    EXPECT_EQ(views::success_text_color(), ui::Color::rgb8(45, 115, 71));
    EXPECT_EQ(views::warning_text_color(), ui::Color::rgb8(145, 93, 23));
    EXPECT_EQ(views::CanvasStyle{}.appearance().background, ui::Color::rgb8(239, 243, 249));
}

}  // namespace
