#pragma once

class QWidget;

namespace ui::qt {

class Node;

// Puts the widgets below `root` that take focus by Tab into the Tab order in reading order (the
// order of the element tree). Widgets created by a later pass would otherwise come last. Does
// nothing when the order is already right, which is the case after a pass that only changed
// properties. `container` is the widget that holds `root`.
void order_focus_chain(QWidget& container, Node& root);

}  // namespace ui::qt
