#pragma once

#include <QWidget>

#include "ui/qt/node.hpp"

class QScrollBar;

namespace ui::qt {

// A scrollable area: the content is laid out with unbounded room along the scrolling axis and
// moved under a clipping viewport; scroll bars float over the content's edge. The offset
// survives re-renders; with `anchor_end` an area scrolled to its end stays there as the content grows.
class ScrollNode final : public QWidget, public Node {
public:
    ScrollNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }

    void apply(const ScrollableProps& props);
    QWidget* viewport() const { return viewport_; }
    Node* content() const { return content_; }
    void set_content(Node* content);

    QPointF offset() const { return offset_; }
    void scroll_to(QPointF offset);
    // Scrolls so that `target` (a descendant widget) is fully visible when it can be.
    void ensure_visible(QWidget* target);
    void refresh_theme();

    void for_each_child(FunctionRef<void(Node&)> visit) override;

protected:
    Size compute_layout(const layout::Limits& limits) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF max_offset() const;
    void apply_offset();

    ScrollableProps props_;
    QWidget* viewport_;
    QScrollBar* vertical_;
    QScrollBar* horizontal_;
    Node* content_ = nullptr;
    Size viewport_size_;
    Size content_size_;
    QPointF offset_;
    bool syncing_ = false;
    int theme_ = -1;
};

}  // namespace ui::qt
