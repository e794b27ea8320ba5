#include "ui/qt/accessibility.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QWidget>

#include "ui/qt/box_nodes.hpp"
#include "ui/qt/leaf_nodes.hpp"
#include "ui/qt/node.hpp"

namespace ui::qt {
namespace {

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

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && named()) {
            Node* n = node();
            return n != nullptr ? accessible_name(*n) : QString();
        }
        return QAccessibleWidget::text(t);
    }

protected:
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
    bool enabled() const {
        if (auto* button = dynamic_cast<ButtonNode*>(widget())) {
            return button->enabled();
        }
        auto* box = dynamic_cast<CheckboxNode*>(widget());
        return box != nullptr && box->enabled();
    }
};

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
    }
    return nullptr;
}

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
    changed.disabled = true;
    notify_state(widget, changed);
}

void notify_checked_changed(QWidget& widget) {
    QAccessible::State changed;
    changed.checked = true;
    notify_state(widget, changed);
}

}  // namespace ui::qt
