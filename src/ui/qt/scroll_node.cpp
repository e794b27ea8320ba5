/*
 * Scrolls one content node inside a clipping viewport, with offset_ as the single record of the
 * position. Bar drags, wheel turns and ensure_visible go through scroll_to, which clamps the
 * offset and calls apply_offset to move the content and bring the bars in line. A layout pass
 * measures content and viewport first, then clamps the offset to the new sizes and applies it
 * directly. A node with a key leaves its offset in the render context when destroyed, and a later
 * node with that key picks it up.
 */
#include "ui/qt/scroll_node.hpp"

#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "ui/qt/scroll_bar.hpp"
#include "ui/style/palette.hpp"

namespace ui::qt {
namespace {

// One wheel notch scrolls this many pixels.
constexpr qreal WHEEL_STEP = 60.0;

// Clips the content and paints the shadows of the content's surfaces under them.
class Viewport final : public QWidget {
public:
    Viewport(ScrollNode& owner, RenderContext& context) : QWidget(&owner), owner_(owner), context_(context) {}

protected:
    // Qt paints a parent before its children, so shadows drawn here end up under the content. The
    // content's geometry already includes the scroll offset, which keeps the shadows moving with
    // it.
    void paintEvent(QPaintEvent* event) override {
        Node* content = owner_.content();
        if (content == nullptr) {
            return;
        }
        QPainter painter(this);
        const QRect rect = content->widget()->geometry();
        paint_node_shadow(painter, *content, rect, context_.shadows);
        // A nested scroll area draws its content's shadows in its own viewport; drawn here as
        // well, they would escape that area's clipping.
        if (!content->paints_backdrop() && content->kind() != Kind::Scrollable && content->kind() != Kind::VirtualList) {
            paint_descendant_shadows(painter, *content, rect.topLeft(), event->rect(), context_.shadows);
        }
    }

private:
    ScrollNode& owner_;
    RenderContext& context_;
};

}  // namespace

ScrollNode::ScrollNode(RenderContext& context, QWidget* parent)
    : QWidget(parent),
      Node(context, Kind::Scrollable),
      viewport_(new Viewport(*this, context)),
      vertical_(new ScrollBar(Qt::Vertical, this)),
      horizontal_(new ScrollBar(Qt::Horizontal, this)) {
    viewport_->show();
    for (QScrollBar* bar : {vertical_, horizontal_}) {
        // Hidden explicitly, because showing the parent would otherwise show the bars too, before
        // apply_offset has decided whether they are needed.
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (syncing_) {
                return;
            }
            // Starts from the current offset so that only this bar's axis changes and the other
            // keeps its fraction.
            QPointF next = offset_;
            (bar == vertical_ ? next.ry() : next.rx()) = value;
            scroll_to(next);
        });
    }
}

ScrollNode::~ScrollNode() {
    if (!key().empty()) {
        context().scroll_offsets[key()] = Point{float(offset_.x()), float(offset_.y())};
    }
}

void ScrollNode::apply(const ScrollableProps& props) {
    if (props != props_) {
        props_ = props;
        // theme_is_light() converts to 0 or 1, so -1 matches neither and refresh_theme passes the
        // new widths to the bars even when the theme is the same.
        theme_ = -1;
        invalidate();
    }
    refresh_theme();
}

void ScrollNode::refresh_theme() {
    if (theme_ == int(theme_is_light())) {
        return;
    }
    theme_ = int(theme_is_light());
    for (ScrollBar* bar : {vertical_, horizontal_}) {
        bar->set_widths(props_.scrollbar_width, props_.scroller_width);
        bar->update();
    }
}

void ScrollNode::set_content(Node* content) {
    if (content != content_) {
        content_ = content;
        content_->set_parent(this);
        content_->invalidate();
    }
}

void ScrollNode::for_each_child(FunctionRef<void(Node&)> visit) {
    if (content_ != nullptr) {
        visit(*content_);
    }
}

// The furthest offset on each axis: content 500 high in a viewport of 200 gives 300, and content
// that fits gives 0.
QPointF ScrollNode::max_offset() const {
    return QPointF(std::max(0.0f, content_size_.width - viewport_size_.width),
                   std::max(0.0f, content_size_.height - viewport_size_.height));
}

Size ScrollNode::compute_layout(const layout::Limits& limits) {
    // Taken before the sizes below are replaced, since whether the view was at the end depends on
    // the old ones. At offset 300 of 300, content growing by 60 moves the view to 360.
    const QPointF old_max = max_offset();
    const bool at_end = props_.anchor_end && offset_.y() >= old_max.y() - 0.5;
    // Looked up at the first layout, not in the constructor: RendererCore::reuse builds a new node
    // before disposing of the old one, whose destructor stores the offset.
    if (!restored_) {
        restored_ = true;
        if (auto left = context().scroll_offsets.find(key()); !key().empty() && left != context().scroll_offsets.end()) {
            offset_ = QPointF(left->second.x, left->second.y);
        }
    }
    // Clear of the bar while it shows; laid out again only when that changes.
    const float bar = props_.direction == Direction::Vertical ? props_.scrollbar_width + props_.scrollbar_margin : 0.0f;
    auto run = [&](bool gutter) {
        return layout::scrollable(limits, layout_width(), layout_height(), props_.direction, gutter ? bar : 0.0f,
                                  [&](const layout::Limits& l) { return content_ != nullptr ? content_->lay_out(l) : Size{}; });
    };
    // Starts with the last pass's gutter, so a steady state costs one run. There are at most two
    // runs, so content that overflows only with the gutter cannot make the pass loop. In other
    // directions the reserve is 0 and a bar lies over the content.
    layout::ScrollResult r = run(gutter_);
    const bool overflows = bar > 0.0f && r.content_size.height > r.size.height + 0.5f;
    if (overflows != gutter_) {
        gutter_ = overflows;
        r = run(gutter_);
    }
    viewport_size_ = r.size;
    content_size_ = r.content_size;
    const QRect area(0, 0, int(std::lround(r.size.width)), int(std::lround(r.size.height)));
    if (viewport_->geometry() != area) {
        viewport_->setGeometry(area);
    }
    QPointF next = offset_;
    if (at_end) {
        next.setY(max_offset().y());
    }
    // Content that shrank, or a stored offset from a taller layout, may lie past the new end.
    offset_ = QPointF(std::clamp(next.x(), 0.0, max_offset().x()), std::clamp(next.y(), 0.0, max_offset().y()));
    apply_offset();
    return r.size;
}

void ScrollNode::apply_offset() {
    if (content_ != nullptr) {
        place(*content_, Point{float(-offset_.x()), float(-offset_.y())}, content_size_);
    }
    const QPointF max = max_offset();
    const int bar = int(std::lround(props_.scrollbar_width));
    const int margin = int(std::lround(props_.scrollbar_margin));
    const QSize area = viewport_->size();
    // setRange and setValue can emit valueChanged. Without this flag the handler would feed the
    // bar's whole number back, turning an offset of 10.4 into 10.
    syncing_ = true;
    const bool vertical = props_.direction != Direction::Horizontal && max.y() > 0.0;
    vertical_->setVisible(vertical);
    if (vertical) {
        vertical_->setGeometry(area.width() - bar - margin, 0, bar, area.height());
        // Rounded up so the bar can reach a fractional end: a maximum of 99.3 gives 100, which
        // scroll_to clamps back to 99.3.
        vertical_->setRange(0, int(std::ceil(max.y())));
        vertical_->setPageStep(std::max(1, area.height()));
        vertical_->setValue(int(std::lround(offset_.y())));
        vertical_->raise();
    }
    const bool horizontal = props_.direction != Direction::Vertical && max.x() > 0.0;
    horizontal_->setVisible(horizontal);
    if (horizontal) {
        horizontal_->setGeometry(0, area.height() - bar - margin, area.width(), bar);
        horizontal_->setRange(0, int(std::ceil(max.x())));
        horizontal_->setPageStep(std::max(1, area.width()));
        horizontal_->setValue(int(std::lround(offset_.x())));
        horizontal_->raise();
    }
    syncing_ = false;
}

void ScrollNode::scroll_to(QPointF offset) {
    const QPointF max = max_offset();
    const QPointF clamped(std::clamp(offset.x(), 0.0, max.x()), std::clamp(offset.y(), 0.0, max.y()));
    if (clamped != offset_) {
        offset_ = clamped;
        apply_offset();
    }
}

void ScrollNode::ensure_visible(QWidget* target) {
    if (content_ == nullptr || !content_->widget()->isAncestorOf(target)) {
        return;
    }
    const QRect r(target->mapTo(content_->widget(), QPoint(0, 0)), target->size());
    QPointF next = offset_;
    const QSize area = viewport_->size();
    // Moves as little as needed: with a viewport 200 high at offset 0, a target spanning 250 to
    // 290 gives 90. The top is tested after the bottom, so a target taller than the viewport shows
    // its start; the same holds for right and left.
    if (r.bottom() + 1 > next.y() + area.height()) {
        next.setY(r.bottom() + 1 - area.height());
    }
    if (r.top() < next.y()) {
        next.setY(r.top());
    }
    if (r.right() + 1 > next.x() + area.width()) {
        next.setX(r.right() + 1 - area.width());
    }
    if (r.left() < next.x()) {
        next.setX(r.left());
    }
    scroll_to(next);
}

void ScrollNode::wheelEvent(QWheelEvent* event) {
    const QPointF max = max_offset();
    // Pixel deltas are used as they come; otherwise 120 angle units, one notch, become 60 pixels.
    // A positive delta lowers the offset, hence the subtraction below.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 * WHEEL_STEP
                                                 : QPointF(event->pixelDelta());
    // Lets a plain vertical wheel drive a horizontal area.
    if (props_.direction == Direction::Horizontal && delta.x() == 0.0) {
        delta = QPointF(delta.y(), 0.0);
    }
    const QPointF before = offset_;
    scroll_to(offset_ - delta);
    // An area that can scroll keeps the event even at its end, so the outer one does not start
    // moving there.
    const bool can_scroll = max.x() > 0.0 || max.y() > 0.0;
    if (offset_ == before && !can_scroll) {
        event->ignore();  // let an outer area scroll
        return;
    }
    event->accept();
}

}  // namespace ui::qt
