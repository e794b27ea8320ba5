#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include "ui/geometry.hpp"

#include "ui/qt/shadow_cache.hpp"

namespace ui::qt {

// A user action on a widget, handed to the renderer, which turns it into a message through the
// element the widget currently shows.
struct Activation {
    enum class Kind : unsigned char { Press, Input, Submit, Toggle };
    Kind kind = Kind::Press;
    std::string text;      // Input: the new text
    bool checked = false;  // Toggle: the new state
};

// What the widgets of one renderer share. Main thread only.
struct RenderContext {
    // `source` is the element the widget was last reconciled with.
    std::function<void(const void* source, const Activation&)> activate;
    ShadowCache shadows;
    bool geometry_changed = false;  // set when a widget moved or resized during layout
    bool focus_order_changed = false;  // set when widgets were added or moved or their focus policy changed
    std::size_t layouts_computed = 0;  // nodes laid out afresh (not from their cache), over every pass
    // Where each keyed scroll area was left, so a page shown again opens there.
    std::unordered_map<std::string, Point> scroll_offsets;
    // Where each keyed virtual list was left: the row at the top of its view, how far the view
    // was into that row, and whether it was at its end.
    struct ListPosition {
        std::size_t row = 0;
        double shift = 0.0;
        bool at_end = false;
    };
    std::unordered_map<std::string, ListPosition> list_positions;
};

}  // namespace ui::qt
