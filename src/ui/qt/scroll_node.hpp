#pragma once

#include <QWidget>

#include "ui/qt/node.hpp"

namespace ui::qt {

class ScrollBar;

// A scrollable area: the content is laid out with unbounded room along the scrolling axis and
// moved under a clipping viewport; while a vertical one scrolls, its content keeps clear of the
// scroll bar. The offset survives re-renders, and a keyed area gone and shown again (another
// page in between) opens where it was left; with `anchor_end` an area scrolled to its end stays
// there as the content grows.
class ScrollNode final : public QWidget, public Node {
public:
    ScrollNode(RenderContext& context, QWidget* parent);
    ~ScrollNode() override;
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
    ScrollBar* vertical_;
    ScrollBar* horizontal_;
    Node* content_ = nullptr;
    Size viewport_size_;
    Size content_size_;
    QPointF offset_;
    bool syncing_ = false;
    bool restored_ = false;  // the offset left under this key was looked up
    bool gutter_ = false;    // the content was laid out clear of the vertical bar
    int theme_ = -1;
};

}  // namespace ui::qt
