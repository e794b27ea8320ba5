#include "ui/qt/flex_node.hpp"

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

void FlexNode::set_children(std::vector<Node*> children) {
    bool changed = children.size() != children_.size();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (changed || children[i] != children_[i]) {
            changed = true;
            children[i]->set_parent(this);
        }
    }
    children_ = std::move(children);
    if (changed) {
        invalidate();
    }
}

void FlexNode::for_each_child(FunctionRef<void(Node&)> visit) {
    for (Node* child : children_) {
        visit(*child);
    }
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
