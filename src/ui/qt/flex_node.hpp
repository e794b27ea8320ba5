#pragma once

#include <QWidget>

#include <deque>
#include <vector>

#include "ui/qt/node.hpp"

namespace ui::qt {

// A row or column of children.
class FlexNode final : public QWidget, public Node, private layout::FlexChildren {
public:
    FlexNode(RenderContext& context, QWidget* parent, Kind kind);
    QWidget* widget() override { return this; }

    void apply(const FlexProps& props);
    const std::vector<Node*>& child_nodes() const { return children_; }
    // Puts `child` at place `index` (appending when `index` is the count); the node there
    // before must already be deleted or kept (keep_spare) when it differs.
    void set_child(std::size_t index, Node* child);
    // Drops the places from `count` on; their nodes must already be deleted or kept.
    void truncate(std::size_t count);
    // Replaces all children at once (after matching by key); nodes left out must already be
    // deleted or kept.
    void set_children(std::vector<Node*> children);
    // Whether a child carries a key. A child's key is that of the element it was made for and
    // never changes, so the renderer records it after each reconcile instead of asking every
    // child on the next one.
    bool has_keyed_child() const { return keyed_children_; }
    void set_has_keyed_child(bool keyed) { keyed_children_ = keyed; }
    // Unkeyed children a pass dropped (rows of a few dozen widgets at most) are kept hidden,
    // up to a few dozen, for a later pass that needs more children again (a list emptied by a
    // filter and filled back): it takes them, in the order they were dropped, instead of
    // building their widgets anew. Whether `child` was kept; a node not kept must be deleted
    // by the caller.
    bool keep_spare(Node* child);
    // The first kept child, or null.
    Node* take_spare();

    void for_each_child(FunctionRef<void(Node&)> visit) override;
    bool paints_from_corner() const override { return true; }  // it paints nothing itself

protected:
    Size compute_layout(const layout::Limits& limits) override;
    float compute_min_width() override;

private:
    std::size_t count() const override { return children_.size(); }
    Length width(std::size_t i) const override { return children_[i]->layout_width(); }
    Length height(std::size_t i) const override { return children_[i]->layout_height(); }
    Size layout(std::size_t i, const layout::Limits& limits) override { return children_[i]->lay_out(limits); }
    float min_width(std::size_t i) override { return children_[i]->min_width(); }

    FlexProps props_;
    std::vector<Node*> children_;
    std::vector<layout::Placed> placed_;
    bool keyed_children_ = false;
    std::deque<Node*> spares_;  // hidden; deleted with this widget
};

}  // namespace ui::qt
