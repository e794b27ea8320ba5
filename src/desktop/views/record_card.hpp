#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/state_kit.hpp"
#include "desktop/views/view_context.hpp"

// Pieces shared by the workbench's record lists: one panel per record with a title, a meta
// line and its chips.

namespace desktop::views::record_card {

using M = DesktopMessage;

// A 14-px primary title over a 12-px muted meta line, filling the width, spacing 4, then the
// chips; spacing 8, centred vertically.
inline Element header(std::string title, std::string meta, std::vector<Element> chips) {
    ui::Row<M> row = ui::row<M>(ui::column<M>(kit_text(std::move(title), 14, 1.3f, primary_text_color()),
                                              kit_text(std::move(meta), 12, 1.3f, muted_text_color()))
                                    .spacing(4)
                                    .width(ui::Fill))
                         .spacing(8)
                         .align_y(ui::Alignment::Center);
    for (Element& chip : chips) row = std::move(row).push(std::move(chip));
    return row;
}

// The standard panel around a column (spacing 8), padding 12 / 14.
inline Element panel(std::vector<Element> rows) {
    return ui::container<M>(ui::column<M>(std::move(rows)).spacing(8).width(ui::Fill))
        .style(ui::PanelStyle{})
        .padding({12, 14})
        .width(ui::Fill);
}

// A stored snake_case name with every "_" written as a space.
inline std::string spaced(std::string_view stored) {
    std::string out(stored);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// A paragraph in the muted tone.
inline Element muted_paragraph(std::string text, float size, float line_height) {
    return kit_text(std::move(text), size, line_height, muted_text_color()).width(ui::Fill);
}

}  // namespace desktop::views::record_card
