#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "desktop/common/text.hpp"
#include "desktop/views/kit.hpp"

// Frames for the controls of the editing surfaces: a caption, an optional hint and one
// control on a capsule (labeled_field) or an inset tile (labeled_input_field), and a caption
// over a block on a card (titled_group). Whatever the control emits passes through.

namespace desktop::views {

namespace fields_detail {

template <class M>
ui::Column<M> captioned(std::string_view caption, std::optional<std::string> hint, ui::Element<M> control) {
    ui::Column<M> column =
        ui::column<M>(kit_text(std::string(caption), 11, 1.3f, ui::palette().text_field_label)).spacing(6);
    if (hint && !desktop::is_blank(*hint)) {
        column = std::move(column).push(kit_text(std::move(*hint), 10, 1.15f, dim_text_color()));
    }
    return std::move(column).push(std::move(control));
}

}  // namespace fields_detail

template <class M>
ui::Container<M> labeled_field(std::string_view caption, std::optional<std::string> hint, ui::Element<M> control) {
    return ui::container<M>(fields_detail::captioned<M>(caption, std::move(hint), std::move(control)))
        .style(ui::FieldShellStyle{})
        .padding({8, 10});
}

template <class M>
ui::Container<M> labeled_input_field(std::string_view caption, std::optional<std::string> hint,
                                     ui::Element<M> control) {
    return ui::container<M>(fields_detail::captioned<M>(caption, std::move(hint), std::move(control)))
        .style(ui::InsetTileStyle{})
        .padding({8, 10});
}

template <class M>
ui::Container<M> titled_group(std::string_view caption, ui::Column<M> block) {
    return ui::container<M>(ui::column<M>(kit_text(std::string(caption), 11, 1.3f, ui::palette().text_field_label),
                                          std::move(block))
                                .spacing(6))
        .style(ui::SectionCardStyle{})
        .padding({10, 12});
}

}  // namespace desktop::views
