#pragma once

#include <QWidget>

#include <memory>

#include "ui/qt/box_nodes.hpp"
#include "ui/qt/flex_node.hpp"
#include "ui/qt/input_node.hpp"
#include "ui/qt/leaf_nodes.hpp"
#include "ui/qt/node.hpp"
#include "ui/qt/render_context.hpp"
#include "ui/qt/scroll_node.hpp"
#include "ui/qt/virtual_list_node.hpp"

namespace ui::qt {

// The window-side half of a renderer that does not depend on the message type: the root
// widget, widget creation and disposal, layout passes, theme changes and focus scrolling.
class RendererCore {
public:
    RendererCore();
    ~RendererCore();
    RendererCore(const RendererCore&) = delete;
    RendererCore& operator=(const RendererCore&) = delete;

    QWidget* widget() const;
    RenderContext& context() { return context_; }
    const RenderContext& context() const { return context_; }

    // The node of kind K at this place: `existing` when it has that kind, else a new one
    // (and `existing` is deleted). New widgets are children of `parent` and stay hidden until
    // the renderer shows the root of the new subtree, so a whole subtree is shown at once.
    // The new node is made before the old one goes, so it never takes the old one's address
    // (callers tell a replaced node from a kept one by comparing pointers).
    template <class K, class... Extra>
    K* reuse(Node* existing, Kind kind, QWidget* parent, Extra... extra) {
        if (existing != nullptr && existing->kind() == kind) {
            return static_cast<K*>(existing);
        }
        K* fresh = new K(context_, parent, extra...);
        // Empty until laid out: it is shown before layout, and Qt repaints what a shown widget covers.
        fresh->widget()->setGeometry(0, 0, 0, 0);
        dispose(existing);
        return fresh;
    }
    void dispose(Node* node);

    Node* root() const;
    void set_root(Node* node);

    // Called after each reconcile: repaints on theme change, puts new focusable widgets into the
    // Tab order and lays the tree out.
    void finish_pass();
    // Lays the tree out for the current window size.
    void relayout();

private:
    class RootWidget;
    RenderContext context_;
    std::unique_ptr<RootWidget> root_widget_;
    int theme_ = -1;
};

}  // namespace ui::qt
