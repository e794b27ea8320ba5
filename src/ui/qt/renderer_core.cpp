#include "ui/qt/renderer_core.hpp"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>

#include "ui/qt/accessibility.hpp"
#include "ui/qt/focus_order.hpp"
#include "ui/style/palette.hpp"

namespace ui::qt {

// The window's top widget: lays the tree out on every resize and paints the shadows of
// surfaces that sit directly on the window background.
class RendererCore::RootWidget final : public QWidget {
public:
    explicit RootWidget(RendererCore& core) : core_(core) {
        setAttribute(Qt::WA_InputMethodEnabled, true);
        setAutoFillBackground(true);
    }

    Node* root = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override { core_.relayout(); }

    void paintEvent(QPaintEvent* event) override {
        if (root == nullptr) {
            return;
        }
        QPainter painter(this);
        const QRect rect = root->widget()->geometry();
        paint_node_shadow(painter, *root, rect, core_.context().shadows);
        if (!root->paints_backdrop() && root->kind() != Kind::Scrollable && root->kind() != Kind::VirtualList) {
            paint_descendant_shadows(painter, *root, rect.topLeft(), event->rect(), core_.context().shadows);
        }
    }

private:
    RendererCore& core_;
};

RendererCore::RendererCore() : root_widget_(std::make_unique<RootWidget>(*this)) {
    context_.root_widget = root_widget_.get();
    install_accessibility();
    // A focused input inside a scrollable area is scrolled into view.
    QObject::connect(qApp, &QApplication::focusChanged, root_widget_.get(), [this](QWidget*, QWidget* now) {
        if (now == nullptr || !root_widget_->isAncestorOf(now)) {
            return;
        }
        for (QWidget* w = now->parentWidget(); w != nullptr && w != root_widget_.get(); w = w->parentWidget()) {
            if (auto* scroll = dynamic_cast<ScrollNode*>(w)) {
                scroll->ensure_visible(now);
            } else if (auto* list = dynamic_cast<VirtualListNode*>(w)) {
                list->ensure_visible(now);
            }
        }
    });
}

RendererCore::~RendererCore() {
    // Widgets are children of the root widget and go with it. Hidden first: deleting a visible
    // widget makes Qt look for the widget under the pointer, once per widget.
    context_.activate = nullptr;
    root_widget_->hide();
}

QWidget* RendererCore::widget() const { return root_widget_.get(); }

Node* RendererCore::root() const { return root_widget_->root; }

void RendererCore::set_root(Node* node) {
    if (node != root_widget_->root) {
        root_widget_->root = node;
        node->set_parent(nullptr);
        node->invalidate();
    }
}

void RendererCore::dispose(Node* node) {
    if (node != nullptr) {
        QWidget* widget = node->widget();
        note_removed(*node, context_);  // its shadow is painted by an ancestor
        widget->hide();  // see the destructor
        delete widget;
    }
}

void RendererCore::finish_pass() {
    const int theme = int(theme_is_light());
    if (theme != theme_) {
        theme_ = theme;
        context_.shadows.clear();
        context_.geometry_changed = true;  // everything repaints in the other column
    }
    if (context_.focus_order_changed && root_widget_->root != nullptr) {
        context_.focus_order_changed = false;
        order_focus_chain(*root_widget_, *root_widget_->root);
    }
    relayout();
}

void RendererCore::relayout() {
    Node* root = root_widget_->root;
    if (root == nullptr) {
        return;
    }
    const QSize size = root_widget_->size();
    const Size room{float(size.width()), float(size.height())};
    const Size laid = root->lay_out(layout::Limits::up_to(room));
    const QRect rect(0, 0, int(laid.width + 0.5f), int(laid.height + 0.5f));
    if (root->widget()->geometry() != rect) {
        root->widget()->setGeometry(rect);
        context_.geometry_changed = true;
    }
    if (context_.geometry_changed) {
        root_widget_->update();
    } else {
        for (const QRect& area : context_.moved_areas) root_widget_->update(area);
    }
    context_.geometry_changed = false;
    context_.moved_areas.clear();
}

}  // namespace ui::qt
