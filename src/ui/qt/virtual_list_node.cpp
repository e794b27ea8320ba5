/*
 * Shows a long list by building widgets only for the rows near the viewport, estimating the
 * heights of rows not yet measured. `set_rows` marks the heights stale; the next `compute_layout`
 * settles heights, row width and offset, then `materialise` builds, measures and drops rows until
 * the heights hold still. Scrolling by wheel, bar or `ensure_visible` goes through `scroll_to`,
 * which calls `materialise` without a new layout. `tops_` must be recomputed whenever `heights_`
 * changes, since offsets and the choice of rows are read from it.
 */
#include "ui/qt/virtual_list_node.hpp"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/qt/scroll_bar.hpp"
#include "ui/style/palette.hpp"

namespace ui::qt {
namespace {

constexpr qreal WHEEL_STEP = 60.0;
// Rounds of building and measuring per layout: rows that turn out shorter than estimated can
// bring further rows into view.
constexpr int MAX_ROUNDS = 4;

// Clips the rows and paints the shadows of their surfaces under them.
class RowViewport final : public QWidget {
public:
    RowViewport(VirtualListNode& owner, RenderContext& context) : QWidget(&owner), owner_(owner), context_(context) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        owner_.for_each_child([&](Node& row) {
            const QRect rect = row.widget()->geometry();
            paint_node_shadow(painter, row, rect, context_.shadows);
            // A nested virtual list is left out because its own viewport paints the shadows of its
            // rows.
            if (!row.paints_backdrop() && row.kind() != Kind::Scrollable && row.kind() != Kind::VirtualList) {
                paint_descendant_shadows(painter, row, rect.topLeft(), event->rect(), context_.shadows);
            }
        });
    }

private:
    VirtualListNode& owner_;
    RenderContext& context_;
};

// `isAncestorOf` is false for the widget itself, so the row's own widget is tested separately.
bool holds_focus(Node& row) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == row.widget() || row.widget()->isAncestorOf(focus));
}

}  // namespace

VirtualListNode::VirtualListNode(RenderContext& context, QWidget* parent, std::function<void(Node*)> dispose)
    : QWidget(parent),
      Node(context, Kind::VirtualList),
      dispose_(std::move(dispose)),
      viewport_(new RowViewport(*this, context)),
      bar_(new ScrollBar(Qt::Vertical, this)) {
    viewport_->show();
    bar_->hide();
    QObject::connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        // `sync_bar` sets the bar to a rounded value; without the guard, an offset of 10.4 would
        // come back as 10.
        if (!syncing_) scroll_to(value);
    });
}

VirtualListNode::~VirtualListNode() {
    // Before the first layout the saved position has not been read yet, so writing here would
    // replace it with an empty one.
    if (!key().empty() && restored_) context().list_positions[key()] = position();
    // The rows are child widgets and go with this one; their elements only after them.
    for (auto& [key, row] : shown_) {
        delete row.node->widget();
    }
}

void VirtualListNode::apply(const VirtualListProps& props) {
    if (props != props_) {
        props_ = props;
        // Forces the block below to run, as the bar widths may have changed along with the props.
        theme_ = -1;
        invalidate();
    }
    if (theme_ != int(theme_is_light())) {
        theme_ = int(theme_is_light());
        bar_->set_widths(props_.scrollbar_width, props_.scroller_width);
        bar_->update();
    }
}

void VirtualListNode::set_rows(std::size_t count, RowKey key, ReconcileRow reconcile) {
    count_ = count;
    key_ = std::move(key);
    reconcile_ = std::move(reconcile);
    // A new generation makes `materialise` reconcile every row it keeps, even one whose key and
    // index are unchanged.
    ++generation_;
    heights_stale_ = true;
    invalidate();
}

std::vector<std::pair<std::size_t, Node*>> VirtualListNode::shown_rows() const {
    std::vector<std::pair<std::size_t, Node*>> out;
    out.reserve(shown_.size());
    for (const auto& [key, row] : shown_) out.emplace_back(row.index, row.node);
    // `shown_` is unordered; sorting the pairs puts the rows in index order.
    std::ranges::sort(out);
    return out;
}

void VirtualListNode::for_each_child(FunctionRef<void(Node&)> visit) {
    for (Node* n : order_) visit(*n);
}

// The heights of the rows from the measured ones whose index still holds the same key; called
// when the rows change. Costs one key per measured row, not one per row.
void VirtualListNode::refresh_heights() {
    // -1 marks a row not yet measured, for which `recompute_tops` puts in an estimate.
    heights_.assign(count_, -1.0f);
    for (auto it = measured_.begin(); it != measured_.end();) {
        if (it->first < count_ && key_(it->first) == it->second.key) {
            heights_[it->first] = it->second.height;
            ++it;
        } else {
            // The key now sits at another index or is gone. A row inserted at the front shifts the
            // rest by one, so their measurements are dropped here and taken again when they come
            // into view.
            it = measured_.erase(it);
        }
    }
    heights_stale_ = false;
}

RenderContext::ListPosition VirtualListNode::position() const {
    // Between `set_rows` and the next layout `tops_` can still have the old row count, and must
    // not be indexed by the new one.
    if (count_ == 0 || tops_.size() != count_ + 1) return {0, 0.0, true};
    // Finds the last row starting at or above the offset: with tops 0, 50, 100 and offset 60 this
    // gives row 1, and the shift is 10. Past the last row the result is `count_`, which the next
    // line limits.
    const auto top = std::size_t(std::upper_bound(tops_.begin() + 1, tops_.end(), offset_) - tops_.begin() - 1);
    const std::size_t row = std::min(top, count_ - 1);
    return {row, offset_ - tops_[row], offset_ >= max_offset() - 0.5};
}

// Stacks the rows from measured heights, using the average measured height for the others, or
// `props_.estimate` when there is none. Heights 40, unmeasured, 60 with spacing 10 give an
// estimate of 50, tops 0, 50, 110 and a final entry of 170: the content height, without spacing
// after the last row.
void VirtualListNode::recompute_tops() {
    double sum = 0.0;
    std::size_t n = 0;
    for (float h : heights_) {
        if (h >= 0.0f) {
            sum += h;
            ++n;
        }
    }
    const double estimate = n > 0 ? sum / double(n) : double(props_.estimate);
    tops_.resize(count_ + 1);
    double y = 0.0;
    for (std::size_t i = 0; i < count_; ++i) {
        tops_[i] = y;
        y += (heights_[i] >= 0.0f ? heights_[i] : estimate) + props_.spacing;
    }
    tops_[count_] = count_ > 0 ? y - props_.spacing : 0.0;
}

double VirtualListNode::max_offset() const {
    return tops_.empty() ? 0.0 : std::max(0.0, tops_.back() - double(view_.height));
}

Size VirtualListNode::compute_layout(const layout::Limits& limits) {
    std::optional<RenderContext::ListPosition> left;
    if (!restored_) {
        restored_ = true;
        if (auto it = context().list_positions.find(key()); !key().empty() && it != context().list_positions.end()) {
            left = it->second;
        }
    }
    // Must be decided before `view_` and `tops_` change below, since it asks whether the list was
    // at its end under the previous layout. On a first layout without a saved position both
    // offsets are 0, so an anchored list opens at its end.
    const bool at_end = props_.anchor_end && (left ? left->at_end : offset_ >= max_offset() - 0.5);
    view_ = limits.resolve(Fill, Fill, Size{limits.min.width, std::min(limits.max.height, props_.estimate * 8.0f)});
    const QRect area(0, 0, int(std::lround(view_.width)), int(std::lround(view_.height)));
    if (viewport_->geometry() != area) viewport_->setGeometry(area);
    if (heights_stale_) refresh_heights();
    recompute_tops();
    // Rows keep clear of the bar while the list overflows.
    const float gutter = props_.scrollbar_width + props_.scrollbar_margin;
    const float width = std::max(0.0f, view_.width - (tops_.back() > view_.height + 0.5 ? gutter : 0.0f));
    // Heights measured at another width no longer hold, as content may wrap differently; all rows
    // go back to estimates.
    if (width != row_width_) {
        row_width_ = width;
        measured_.clear();
        heights_.assign(count_, -1.0f);
        recompute_tops();
    }
    if (left && !at_end && count_ > 0) {
        // The position is kept as a row and a shift into it, because the tops of rows above may be
        // different estimates now. If the list became shorter, the last row stands in.
        const std::size_t row = std::min(left->row, count_ - 1);
        offset_ = tops_[row] + left->shift;
    }
    // Set before `materialise` so that the last rows are the ones built, and again afterwards
    // because measuring them can change the total height.
    if (at_end) offset_ = max_offset();
    materialise();
    if (at_end) {
        offset_ = max_offset();
        place_rows();
    }
    return view_;
}

void VirtualListNode::materialise() {
    if (!reconcile_) return;
    // A view at the end stays there while rows are measured; elsewhere it stays on its top row.
    const bool at_end = max_offset() > 0.0 && offset_ >= max_offset() - 0.5;
    // With a view of 400, no overscan or spacing and rows estimated at 100, round one builds rows
    // 0 to 3. If they measure 50, the window now reaches row 7, so round two builds 4 to 7; if
    // those are 50 too, round three finds no change and stops.
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        offset_ = std::clamp(offset_, 0.0, max_offset());
        const double from = offset_ - props_.overscan;
        const double to = offset_ + view_.height + props_.overscan;
        // First row ending below `from`, first row starting at or below `to`.
        const auto first = std::size_t(std::upper_bound(tops_.begin() + 1, tops_.end(), from) - tops_.begin() - 1);
        const auto last = std::size_t(std::lower_bound(tops_.begin(), tops_.end() - 1, to) - tops_.begin());
        // The first row in view, whose place on screen stays put while rows above it are measured.
        const auto anchor_row = std::size_t(std::upper_bound(tops_.begin() + 1, tops_.end(), offset_) - tops_.begin() - 1);
        const double anchor_shift = count_ > 0 && anchor_row < count_ ? offset_ - tops_[anchor_row] : 0.0;

        // Rows still wanted move from `shown_` to `next`, so what remains in `shown_` after the
        // loop has left the window.
        std::unordered_map<std::string, Shown> next;
        bool changed = false;
        const layout::Limits row_limits{Size{row_width_, 0.0f}, Size{row_width_, UNBOUNDED}};
        for (std::size_t i = first; i < last && i < count_; ++i) {
            std::string key = key_(i);
            Shown row;
            // Looked up by key, so a row that moved to another index keeps its node.
            if (auto it = shown_.find(key); it != shown_.end()) {
                row = std::move(it->second);
                shown_.erase(it);
            }
            // In later rounds a row already reconciled for this generation and index is only laid
            // out again.
            if (row.node == nullptr || row.generation != generation_ || row.index != i) {
                std::shared_ptr<const void> keep;
                Node* node = reconcile_(i, row.node, viewport_, keep);
                if (node != row.node) context().focus_order_changed = true;
                node->set_parent(this);
                // The previous `keep` is released only here, after `reconcile_` has finished with
                // the old node.
                row = Shown{i, node, std::move(keep), generation_};
            }
            const float h = row.node->lay_out(row_limits).height;
            if (heights_[i] != h) {
                heights_[i] = h;
                changed = true;
            }
            // Copies the key, which the next line moves away.
            measured_[i] = Measured{key, h};
            next.emplace(std::move(key), std::move(row));
        }
        // Rows gone from view go, unless the keyboard focus is in one.
        for (auto& [key, row] : shown_) {
            // A focused row stays only while its index still holds its key; otherwise it is
            // disposed of like the others.
            if (holds_focus(*row.node) && row.index < count_ && key == key_(row.index)) {
                if (row.generation != generation_) {
                    std::shared_ptr<const void> keep;
                    Node* node = reconcile_(row.index, row.node, viewport_, keep);
                    node->set_parent(this);
                    row = Shown{row.index, node, std::move(keep), generation_};
                }
                heights_[row.index] = row.node->lay_out(row_limits).height;
                next.emplace(key, std::move(row));
            } else {
                dispose_(row.node);
            }
        }
        shown_ = std::move(next);
        // Unchanged heights mean `tops_` is still right and the window is complete.
        if (!changed) break;
        recompute_tops();
        if (at_end) {
            offset_ = max_offset();
        } else if (anchor_row < count_) {
            // If row 2 starts at 200 and the offset is 250, the shift is 50; when the rows above
            // grow by 30, its top becomes 230 and the offset 280, so it does not move on screen.
            offset_ = tops_[anchor_row] + anchor_shift;
        }
    }
    // The last round may have moved the offset beyond the new range.
    offset_ = std::clamp(offset_, 0.0, max_offset());
    order_.clear();
    for (const auto& [index, node] : shown_rows()) order_.push_back(node);
    place_rows();
}

void VirtualListNode::place_rows() {
    for (auto& [key, row] : shown_) {
        const float h = heights_[row.index] >= 0.0f ? heights_[row.index] : row.node->lay_out({Size{row_width_, 0.0f}, Size{row_width_, UNBOUNDED}}).height;
        place(*row.node, Point{0.0f, float(tops_[row.index] - offset_)}, Size{row_width_, h});
        // Qt leaves a child widget hidden when it is created under a parent already visible.
        if (row.node->widget()->isHidden()) row.node->widget()->show();
    }
    // The row shadows are painted by the viewport, so moving the rows alone would leave them
    // behind.
    viewport_->update();
    sync_bar();
}

void VirtualListNode::sync_bar() {
    const double max = max_offset();
    const int bar = int(std::lround(props_.scrollbar_width));
    const int margin = int(std::lround(props_.scrollbar_margin));
    syncing_ = true;
    bar_->setVisible(max > 0.0);
    if (max > 0.0) {
        bar_->setGeometry(int(std::lround(view_.width)) - bar - margin, 0, bar, int(std::lround(view_.height)));
        // Rounded up so the very end can be reached: for a maximum of 100.2 the bar goes to 101,
        // and `scroll_to` clamps that back.
        bar_->setRange(0, int(std::ceil(max)));
        bar_->setPageStep(std::max(1, int(view_.height)));
        bar_->setValue(int(std::lround(offset_)));
        bar_->raise();
    }
    syncing_ = false;
}

void VirtualListNode::scroll_to(double y) {
    const double next = std::clamp(y, 0.0, max_offset());
    if (next != offset_) {
        offset_ = next;
        materialise();
    }
}

void VirtualListNode::ensure_visible(QWidget* target) {
    if (!viewport_->isAncestorOf(target)) return;
    const QRect r(target->mapTo(viewport_, QPoint(0, 0)), target->size());
    double next = offset_;
    // `QRect::bottom` is the last row of pixels inside, hence the + 1. A target at 380, 50 high,
    // in a view of 400 ends at 430 and scrolls the list by 30.
    if (r.bottom() + 1 > view_.height) next += r.bottom() + 1 - view_.height;
    if (r.top() < 0) next += r.top();
    scroll_to(next);
}

void VirtualListNode::wheelEvent(QWheelEvent* event) {
    // Pixel deltas are used as they are; otherwise one wheel notch, 120 units, moves 60 pixels.
    const double delta = event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 * WHEEL_STEP
                                                      : double(event->pixelDelta().y());
    if (max_offset() <= 0.0) {
        // With nothing to scroll, the event passes on to the parent widget, such as an enclosing
        // scroll area.
        event->ignore();
        return;
    }
    scroll_to(offset_ - delta);
    event->accept();
}

}  // namespace ui::qt
