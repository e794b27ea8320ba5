#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/common/text.hpp"
#include "desktop/views/text_palette.hpp"
#include "ui/element.hpp"
#include "ui/style/palette.hpp"

// The shared view kit: small elements that need only their texts and the theme flag. Each
// builder owns copies of its texts, picks colours from the palette column THEME_IS_LIGHT
// selects while it builds, and uses the UI font. Buttons are built without a message; the
// caller attaches it, and a button left without one is drawn disabled.

namespace desktop::views {

// A text of the kit: UI font, `size` px, `line_height` times the size, in `color`.
inline ui::Text kit_text(std::string content, float size, float line_height, ui::Color color) {
    return ui::text(std::move(content)).size(size).line_height(line_height).color(color);
}

// Chips keep their label on one line.

// Small status chip: a 10-px pill-text label on the pill surface, padding 3 / 7.
template <class M>
ui::Container<M> pill_owned(std::string text) {
    return ui::container<M>(kit_text(std::move(text), 10, 1.3f, pill_text_color()).wrapping(ui::Wrapping::None))
        .style(ui::PillStyle{})
        .padding({3, 7});
}

template <class M>
ui::Container<M> pill(std::string_view text) {
    return pill_owned<M>(std::string(text));
}

// Green tone chip: a 10-px success-text label on tone badge 1, padding 3 / 7.
template <class M>
ui::Container<M> success_badge_owned(std::string text) {
    return ui::container<M>(kit_text(std::move(text), 10, 1.3f, success_text_color()).wrapping(ui::Wrapping::None))
        .style(ui::ToneBadgeStyle{1})
        .padding({3, 7});
}

template <class M>
ui::Container<M> success_badge(std::string_view text) {
    return success_badge_owned<M>(std::string(text));
}

// Amber tone chip: a 10-px warning-text label on tone badge 2, padding 3 / 7.
template <class M>
ui::Container<M> warning_badge_owned(std::string text) {
    return ui::container<M>(kit_text(std::move(text), 10, 1.3f, warning_text_color()).wrapping(ui::Wrapping::None))
        .style(ui::ToneBadgeStyle{2})
        .padding({3, 7});
}

template <class M>
ui::Container<M> warning_badge(std::string_view text) {
    return warning_badge_owned<M>(std::string(text));
}

// Button labels stay on one line: a row too narrow for its buttons wraps them.

// Compact pill-shaped link button: 12-px accent label, kind 2, padding 6 / 10.
template <class M>
ui::Button<M> pill_button(std::string_view label) {
    return ui::button<M>(kit_text(std::string(label), 12, 1.3f, accent_text_color()).wrapping(ui::Wrapping::None))
        .style(ui::ButtonStyle{2})
        .padding({6, 10});
}

// Neutral button: 12-px label in the button's own text colour, kind 1, padding 8 / 12.
template <class M>
ui::Button<M> action_button(std::string_view label) {
    return ui::button<M>(ui::text(std::string(label)).size(12).line_height(1.3f).wrapping(ui::Wrapping::None))
        .style(ui::ButtonStyle{1})
        .padding({8, 12});
}

// Accent button: 13-px label drawn in the accent button's text colour, kind 0, padding 8 / 12.
template <class M>
ui::Button<M> primary_button(std::string_view label) {
    return ui::button<M>(ui::text(std::string(label)).size(13).line_height(1.3f).wrapping(ui::Wrapping::None))
        .style(ui::ButtonStyle{0})
        .padding({8, 12});
}

// A 13-px primary title, a space taking the free width and a 10-px muted meta text, centred
// vertically, no spacing. This form takes the meta text owned.
template <class M>
ui::Row<M> title_row_owned(std::string_view title, std::string meta) {
    return ui::row<M>(kit_text(std::string(title), 13, 1.3f, primary_text_color()), ui::horizontal_space(),
                      kit_text(std::move(meta), 10, 1.3f, muted_text_color()))
        .spacing(0)
        .align_y(ui::Alignment::Center);
}

template <class M>
ui::Row<M> title_row(std::string_view title, std::string_view meta) {
    return title_row_owned<M>(title, std::string(meta));
}

// Intro panel: a 16-px title above a 12-px description that fills the width, spacing 6, on the
// intro surface with padding 14. The caller may set its width.
template <class M>
ui::Container<M> page_intro(std::string_view title, std::string_view description) {
    const ui::Color muted = ui::palette().text_muted;
    return ui::container<M>(ui::column<M>(kit_text(std::string(title), 16, 1.3f, ui::palette().text_primary),
                                          kit_text(std::string(description), 12, 1.25f, muted).width(ui::Fill))
                                .spacing(6))
        .style(ui::IntroPanelStyle{})
        .padding(ui::Padding(14));
}

// Small tile: a 10-px caption above an 11-px value that fills the width, spacing 2, on the
// inset tile surface with padding 4 / 8. The caller may set its width.
template <class M>
ui::Container<M> key_value_row(std::string_view label, std::string value) {
    return ui::container<M>(ui::column<M>(kit_text(std::string(label), 10, 1.3f, muted_text_color()),
                                          kit_text(std::move(value), 11, 1.25f, primary_text_color()).width(ui::Fill))
                                .spacing(2))
        .style(ui::InsetTileStyle{})
        .padding({4, 8});
}

template <class M>
ui::Container<M> metric_tile(std::string_view label, std::string_view value) {
    return key_value_row<M>(label, std::string(value));
}

// A 9-px muted label over an 11-px primary value, both as wide as their text, spacing 1, on
// the panel surface with padding 6 / 8.
template <class M>
ui::Container<M> stat_pill_owned(std::string_view label, std::string value) {
    return ui::container<M>(ui::column<M>(kit_text(std::string(label), 9, 1.3f, muted_text_color()),
                                          kit_text(std::move(value), 11, 1.3f, primary_text_color()))
                                .spacing(1))
        .style(ui::PanelStyle{})
        .padding({6, 8});
}

template <class M>
ui::Container<M> stat_pill(std::string_view label, std::string_view value) {
    return stat_pill_owned<M>(label, std::string(value));
}

// Titled card: a header (the 10-px eyebrow, shown as given, above the 14-px title, 3 apart, or
// the title alone when the eyebrow is absent or blank), then the body, spacing 8, on the
// section card surface with padding 10 / 12. It fills when its body fills.
template <class M>
ui::Container<M> section_card(std::string_view title, std::optional<std::string_view> eyebrow, ui::Column<M> body) {
    ui::Element<M> heading = kit_text(std::string(title), 14, 1.3f, ui::palette().text_primary);
    if (eyebrow && !desktop::is_blank(*eyebrow)) {
        heading = ui::column<M>(kit_text(std::string(*eyebrow), 10, 1.3f, ui::palette().text_secondary),
                                std::move(heading))
                      .spacing(3);
    }
    return ui::container<M>(ui::column<M>(std::move(heading), std::move(body)).spacing(8))
        .style(ui::SectionCardStyle{})
        .padding({10, 12});
}

// Elements side by side, each taking an equal share of the row's width.
template <class M>
ui::Row<M> equal_row(std::vector<ui::Element<M>> children, float spacing) {
    std::vector<ui::Element<M>> shares;
    shares.reserve(children.size());
    for (ui::Element<M>& child : children) shares.push_back(ui::container<M>(std::move(child)).width(ui::Fill));
    return ui::row<M>(std::move(shares)).spacing(spacing);
}

// A 10-px muted label above an 11-px primary value that fills the width, spacing 2, in a
// transparent container with 2 px vertical padding. This form takes the value owned.
template <class M>
ui::Container<M> detail_field_owned(std::string_view label, std::string value) {
    return ui::container<M>(ui::column<M>(kit_text(std::string(label), 10, 1.3f, ui::palette().text_secondary),
                                          kit_text(std::move(value), 11, 1.3f, ui::palette().text_primary).width(ui::Fill))
                                .spacing(2))
        .padding({2, 0});
}

template <class M>
ui::Container<M> detail_field(std::string_view label, std::string_view value) {
    return detail_field_owned<M>(label, std::string(value));
}

// The last 8 characters of `text`, or all of it when it has 8 or fewer; never cuts a character.
std::string tail_chars(std::string_view value);

}  // namespace desktop::views
