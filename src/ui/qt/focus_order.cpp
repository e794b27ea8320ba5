/*
 * Lists the Tab-focus widgets of the node tree, compares that list with the chain Qt holds, and
 * relinks the chain only when they differ.
 */
#include "ui/qt/focus_order.hpp"

#include <QWidget>

#include <vector>

#include "ui/qt/node.hpp"

namespace ui::qt {
namespace {

// A bit test, so Qt::StrongFocus counts as well, while Qt::ClickFocus does not.
bool takes_tab_focus(const QWidget& w) { return (w.focusPolicy() & Qt::TabFocus) != 0; }

void collect_in_reading_order(Node& node, std::vector<QWidget*>& out) {
    QWidget* w = node.widget();
    if (takes_tab_focus(*w)) {
        out.push_back(w);
    }
    node.for_each_child([&](Node& child) { collect_in_reading_order(child, out); });
}

// The Tab-focus widgets below `container` in the window's current focus chain.
std::vector<QWidget*> current_chain(QWidget& container) {
    std::vector<QWidget*> out;
    // The focus chain is a ring through the whole window: the walk ends on returning to the
    // container, and widgets outside it are skipped.
    for (QWidget* w = container.nextInFocusChain(); w != nullptr && w != &container; w = w->nextInFocusChain()) {
        if (takes_tab_focus(*w) && container.isAncestorOf(w)) {
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace

void order_focus_chain(QWidget& container, Node& root) {
    std::vector<QWidget*> wanted;
    collect_in_reading_order(root, wanted);
    if (wanted.size() < 2 || current_chain(container) == wanted) {
        return;
    }
    // Linking front to back builds the sequence: A, B, C takes A-B, then B-C.
    for (std::size_t i = 1; i < wanted.size(); ++i) {
        QWidget::setTabOrder(wanted[i - 1], wanted[i]);
    }
}

}  // namespace ui::qt
