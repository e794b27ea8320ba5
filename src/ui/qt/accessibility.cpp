/*
 * Answers Qt's accessibility queries from the node tree. A factory picks an interface by the
 * node's kind, and that interface reads names, states and rows from the live node at each query,
 * keeping no copy that could go stale. Actions travel the other way, from the assistive tool into
 * the node's own press or toggle. The notify functions tell Qt that something changed, so the node
 * must already hold its new value when they are called.
 */
#include "ui/qt/accessibility.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QWidget>

#include "ui/qt/box_nodes.hpp"
#include "ui/qt/leaf_nodes.hpp"
#include "ui/qt/node.hpp"
#include "ui/qt/virtual_list_node.hpp"

namespace ui::qt {
namespace {

// Walks depth first, in the order for_each_child visits. A text or a checkbox ends the descent
// with its own string; other nodes add nothing themselves and pass on what lies inside them. Empty
// strings are kept here and dropped by accessible_name.
void collect_texts(Node& node, QStringList& out) {
    if (auto* text = dynamic_cast<TextNode*>(&node)) {
        out.push_back(QString::fromStdString(text->props().content));
    } else if (auto* box = dynamic_cast<CheckboxNode*>(&node)) {
        out.push_back(QString::fromStdString(box->props().label));
    } else {
        node.for_each_child([&](Node& child) { collect_texts(child, out); });
    }
}

// A node widget: its role, and its name from the element tree unless one was set on the widget.
class NodeInterface : public QAccessibleWidget {
public:
    NodeInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // A name set on the widget wins over the one from the tree. Panes, and requests for other
    // texts such as the description, go to Qt's own answer.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && named()) {
            Node* n = node();
            return n != nullptr ? accessible_name(*n) : QString();
        }
        return QAccessibleWidget::text(t);
    }

protected:
    // QWidget and Node are separate bases of the same object, so only a dynamic_cast gets from one
    // to the other; it gives null for a widget that is not a node.
    Node* node() const { return dynamic_cast<Node*>(widget()); }
    // Panes have no name of their own: their texts speak for themselves.
    bool named() const { return role() != QAccessible::Pane; }
};

class TextInterface final : public NodeInterface {
public:
    explicit TextInterface(QWidget* widget) : NodeInterface(widget, QAccessible::StaticText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

// A control whose press or toggle reaches the application: buttons and checkboxes.
class ControlInterface final : public NodeInterface {
public:
    ControlInterface(QWidget* widget, QAccessible::Role role) : NodeInterface(widget, role) {}

    // Its label is its name; the texts inside are not separate children.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A ButtonNode keeps its own enabled flag and does not call setEnabled, so the base class
        // would still report it as enabled. Both bits are therefore overwritten from the node.
        s.disabled = !enabled();
        s.focusable = enabled();
        if (auto* button = dynamic_cast<ButtonNode*>(widget())) {
            s.pressed = button->is_down();
        } else if (auto* box = dynamic_cast<CheckboxNode*>(widget())) {
            s.checkable = true;
            s.checked = box->props().checked;
        }
        return s;
    }

    // A disabled control offers no actions. An enabled button offers press and set-focus; an
    // enabled checkbox offers press, toggle and set-focus, in that order.
    QStringList actionNames() const override {
        if (!enabled()) {
            return {};
        }
        QStringList names{pressAction()};
        if (role() == QAccessible::CheckBox) {
            names.push_back(toggleAction());
        }
        names.push_back(setFocusAction());
        return names;
    }

    // Press and toggle mean the same for a checkbox. ButtonNode::press tests the enabled flag
    // itself, so a request arriving after the button was disabled does nothing. An action name
    // that matches no branch is ignored.
    void doAction(const QString& action) override {
        if (action == setFocusAction()) {
            QAccessibleWidget::doAction(action);
        } else if (auto* button = dynamic_cast<ButtonNode*>(widget()); button != nullptr && action == pressAction()) {
            button->press();
        } else if (auto* box = dynamic_cast<CheckboxNode*>(widget());
                   box != nullptr && (action == pressAction() || action == toggleAction())) {
            box->toggle();
        }
    }

private:
    // A widget that is neither a button nor a checkbox counts as disabled.
    bool enabled() const {
        if (auto* button = dynamic_cast<ButtonNode*>(widget())) {
            return button->enabled();
        }
        auto* box = dynamic_cast<CheckboxNode*>(widget());
        return box != nullptr && box->enabled();
    }
};

// A virtualised list: its children are the rows that have widgets (those in and near the view);
// as a table of one column it reports how many rows the whole list has.
class ListInterface final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The result is a void pointer, so the cast must come first: with two base classes the
        // table part lies at a different address from the start of the object, and a plain "this"
        // would be read as the wrong type.
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return int(rows().size()); }
    // The index is a position among the shown rows, not a row of the list. If rows 40 to 59 are
    // shown, child(0) is row 40, which cellAt finds as (40, 0). The shown rows can change between
    // a count and this call, so the range is tested again here.
    QAccessibleInterface* child(int index) const override {
        const auto shown = rows();
        if (index < 0 || index >= int(shown.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[std::size_t(index)].second->widget());
    }
    // Compares the underlying widgets rather than the interface pointers. Gives -1 for null or for
    // a row that is no longer shown.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto shown = rows();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (child != nullptr && child->object() == shown[i].second->widget()) return int(i);
        }
        return -1;
    }

    // Table: one column, a row per list row; only the shown rows have cells.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Here the row is the list's own index, looked up among the shown rows. A row scrolled out of
    // reach gives null although rowCount still counts it.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (column != 0) return nullptr;
        for (const auto& [index, node] : rows()) {
            if (int(index) == row) return QAccessible::queryAccessibleInterface(node->widget());
        }
        return nullptr;
    }
    int rowCount() const override { return list() != nullptr ? int(list()->row_count()) : 0; }
    int columnCount() const override { return 1; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    // The list reports no selection: counts are zero, and the calls that would change it return
    // false to say nothing happened.
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to update, since rows() asks the list afresh for each query.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    VirtualListNode* list() const { return dynamic_cast<VirtualListNode*>(widget()); }
    std::vector<std::pair<std::size_t, Node*>> rows() const {
        VirtualListNode* l = list();
        return l != nullptr ? l->shown_rows() : std::vector<std::pair<std::size_t, Node*>>{};
    }
};

// Null tells Qt that this factory has no answer, so it goes on to its own interfaces; that is how
// text inputs and widgets that are not nodes are served. Qt takes ownership of an interface
// returned here.
QAccessibleInterface* make_interface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    Node* node = widget != nullptr ? dynamic_cast<Node*>(widget) : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    switch (node->kind()) {
    case Kind::Text: return new TextInterface(widget);
    case Kind::Button: return new ControlInterface(widget, QAccessible::Button);
    case Kind::Checkbox: return new ControlInterface(widget, QAccessible::CheckBox);
    case Kind::TextInput: return nullptr;  // Qt's line-edit interface
    case Kind::Space: return new NodeInterface(widget, QAccessible::Whitespace);
    case Kind::Container:
    case Kind::Row:
    case Kind::Column:
    case Kind::Scrollable:
    case Kind::Lazy: return new NodeInterface(widget, QAccessible::Pane);
    case Kind::VirtualList: return new ListInterface(widget);
    }
    return nullptr;
}

// "changed" marks which state bits differ, not their new values; clients read those through
// state(). The event can live on the stack because updateAccessibility is done with it on return.
void notify_state(QWidget& widget, QAccessible::State changed) {
    if (QAccessible::isActive()) {
        QAccessibleStateChangeEvent event(&widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

void install_accessibility() { QAccessible::installFactory(make_interface); }

QString accessible_name(Node& node) {
    QStringList texts;
    collect_texts(node, texts);
    // Without this an empty text would leave a doubled space: "Save", "" and "3" become "Save 3".
    // A node with no texts gets an empty name.
    texts.removeAll(QString());
    return texts.join(QLatin1Char(' '));
}

void notify_name_changed(QWidget& widget) {
    if (QAccessible::isActive()) {
        QAccessibleEvent event(&widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void notify_enabled_changed(QWidget& widget) {
    QAccessible::State changed;
    // Set both when the widget becomes disabled and when it becomes enabled, because the bit only
    // says that this state changed.
    changed.disabled = true;
    notify_state(widget, changed);
}

void notify_checked_changed(QWidget& widget) {
    QAccessible::State changed;
    changed.checked = true;
    notify_state(widget, changed);
}

}  // namespace ui::qt
