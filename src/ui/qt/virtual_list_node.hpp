#pragma once

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/qt/node.hpp"

namespace ui::qt {

class ScrollBar;

// A virtualised list: widgets exist only for the rows in and near the view (and for a row that
// holds the keyboard focus). Rows are measured when built; a height is kept for its row index
// while the row there keeps its key (at the current width), and rows not yet built count with
// the mean measured height. Rows above the view that turn out taller or shorter move the offset
// with them, so the view stays on the same rows; with `anchor_end` a list scrolled to its end
// stays there. A keyed list gone and shown again (another page in between) opens on the row it
// was left on, or at its end if it was left there and is anchored to it.
class VirtualListNode final : public QWidget, public Node {
public:
    // Brings the widgets of row `index` in line with its element (`existing`: its widgets so far,
    // or null) under `parent`; `keep` receives what must outlive the widgets.
    using ReconcileRow = std::function<Node*(std::size_t index, Node* existing, QWidget* parent,
                                             std::shared_ptr<const void>& keep)>;
    using RowKey = std::function<std::string(std::size_t index)>;

    VirtualListNode(RenderContext& context, QWidget* parent, std::function<void(Node*)> dispose);
    ~VirtualListNode() override;
    QWidget* widget() override { return this; }

    void apply(const VirtualListProps& props);
    // The rows of a new element: shown rows are brought in line with it at the next layout.
    void set_rows(std::size_t count, RowKey key, ReconcileRow reconcile);

    std::size_t row_count() const { return count_; }
    // The rows that have widgets now, top to bottom, with their indices.
    std::vector<std::pair<std::size_t, Node*>> shown_rows() const;
    QPointF offset() const { return QPointF(0.0, offset_); }
    void scroll_to(double y);
    void ensure_visible(QWidget* target);
    // The viewport the rows are placed in.
    QWidget* viewport() const { return viewport_; }

    void for_each_child(FunctionRef<void(Node&)> visit) override;

protected:
    Size compute_layout(const layout::Limits& limits) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Shown {
        std::size_t index = 0;
        Node* node = nullptr;
        std::shared_ptr<const void> element;
        std::uint64_t generation = 0;
    };

    struct Measured {
        std::string key;
        float height = 0.0f;
    };

    double max_offset() const;
    RenderContext::ListPosition position() const;
    double row_top(std::size_t i) const { return tops_[i]; }
    void refresh_heights();
    void recompute_tops();
    // Builds, measures and drops rows for the current offset, then places them.
    void materialise();
    void place_rows();
    void sync_bar();

    VirtualListProps props_;
    std::function<void(Node*)> dispose_;
    QWidget* viewport_;
    ScrollBar* bar_;
    std::size_t count_ = 0;
    RowKey key_;
    ReconcileRow reconcile_;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::string, Shown> shown_;
    std::vector<Node*> order_;  // shown rows in index order
    std::unordered_map<std::size_t, Measured> measured_;  // by index: the row's key and height at `row_width_`
    std::vector<float> heights_;  // by index; negative: not measured
    std::vector<double> tops_;    // by index, plus the end
    bool heights_stale_ = true;
    float row_width_ = -1.0f;
    Size view_;
    double offset_ = 0.0;
    bool syncing_ = false;
    bool restored_ = false;  // the position left under this key was looked up
    int theme_ = -1;
};

}  // namespace ui::qt
