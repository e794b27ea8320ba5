#include "ui/qt/flex_node.hpp"

#include <algorithm>

namespace ui::qt {

FlexNode::FlexNode(RenderContext& context, QWidget* parent, Kind kind) : QWidget(parent), Node(context, kind) {
    setAttribute(Qt::WA_NoSystemBackground);
}

void FlexNode::apply(const FlexProps& props) {
    if (props != props_) {
        props_ = props;
        invalidate();
    }
}

void FlexNode::set_child(std::size_t index, Node* child) {
    if (index == children_.size()) {
        children_.push_back(child);
    } else if (children_[index] != child) {
        children_[index] = child;
    } else {
        return;
    }
    child->set_parent(this);
    child->invalidate();
    context().focus_order_changed = true;
}

void FlexNode::set_children(std::vector<Node*> children) {
    if (children == children_) {
        return;
    }
    children_ = std::move(children);
    for (Node* child : children_) {
        child->set_parent(this);
    }
    invalidate();
    context().focus_order_changed = true;
}

void FlexNode::truncate(std::size_t count) {
    if (count < children_.size()) {
        children_.resize(count);
        invalidate();
    }
}

namespace {

// A kept row's widgets point into a tree that is about to go: until a pass takes the row
// back and points them at its own elements, nothing they do may reach that tree. A lazy
// subtree and a virtual list's rows point into elements their nodes keep.
void forget_sources(Node& node) {
    if (node.lazy() != nullptr || node.kind() == Kind::VirtualList) {
        return;
    }
    node.set_source(nullptr);
    node.for_each_child([](Node& child) { forget_sources(child); });
}

}  // namespace

bool FlexNode::keep_spare(Node* child) {
    constexpr std::size_t MAX_SPARES = 32;
    constexpr qsizetype MAX_SPARE_WIDGETS = 64;  // a row of a list, not a whole page
    if (spares_.size() >= MAX_SPARES || !child->key().empty() ||
        child->widget()->findChildren<QWidget*>().size() > MAX_SPARE_WIDGETS) {
        return false;
    }
    note_removed(*child, context());
    child->widget()->hide();
    forget_sources(*child);
    spares_.push_back(child);
    return true;
}

Node* FlexNode::take_spare() {
    if (spares_.empty()) {
        return nullptr;
    }
    Node* spare = spares_.front();
    spares_.pop_front();
    return spare;
}

void FlexNode::for_each_child(FunctionRef<void(Node&)> visit) {
    for (Node* child : children_) {
        visit(*child);
    }
}

float FlexNode::compute_min_width() {
    // A row wraps, so like a column it needs room for its widest child only.
    float widest = 0.0f;
    for (Node* child : children_) {
        widest = std::max(widest, child->min_width());
    }
    return widest + props_.padding.horizontal();
}

Size FlexNode::compute_layout(const layout::Limits& limits) {
    const layout::Axis axis = kind() == Kind::Row ? layout::Axis::Horizontal : layout::Axis::Vertical;
    const Size size = layout::flex(axis, limits, layout_width(), layout_height(), props_.padding, props_.spacing,
                                   props_.align, *this, placed_);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        place(*children_[i], placed_[i].position, placed_[i].size);
    }
    return size;
}

}  // namespace ui::qt
