/*
 * Builds small card pieces from the shared kit helpers, taking text and child elements by value
 * and moving them into the result.
 */
#include "desktop/views/control_card_kit.hpp"

#include <utility>

#include "desktop/app/tab_names.hpp"

namespace desktop::views::control_card_kit {

using M = DesktopMessage;

Element paragraph(std::string text) {
    return kit_text(std::move(text), 12, 1.25f, muted_text_color()).width(ui::Fill);
}

// The text column takes the free width, which pushes the trailing element to the far edge whatever
// the title's length.
Element finding_item(std::string title, std::string detail, Element trailing) {
    return ui::container<M>(ui::row<M>(ui::column<M>(kit_text(std::move(title), 14, 1.3f, primary_text_color()),
                                                     kit_text(std::move(detail), 12, 1.3f, muted_text_color()))
                                           .spacing(4)
                                           .width(ui::Fill),
                                       std::move(trailing))
                                .spacing(12)
                                .align_y(ui::Alignment::Center))
        .style(ui::PanelStyle{})
        .padding({12, 14})
        .width(ui::Fill);
}

// Label and message come from the same argument, so the button cannot name one tab and open
// another.
Element tab_button(const DesktopApp& app, Tab tab) {
    return pill_button<M>(tab_name(tab, app.is_chinese())).on_press(SelectTab{tab});
}

}  // namespace desktop::views::control_card_kit
