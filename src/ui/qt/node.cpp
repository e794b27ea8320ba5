#include "ui/qt/node.hpp"

#include <QPainter>
#include <QWidget>

#include <cmath>

#include "ui/qt/paint.hpp"

namespace ui::qt {
namespace {

// How far a shadow may reach past its surface (offset plus blur) for culling.
constexpr int SHADOW_REACH = 96;

int snap(float v) { return int(std::lround(v)); }

// How far past its place a node's painting reaches: its own shadow and, unless it paints a
// backdrop that clips them, the shadows of its descendants (drawn by an ancestor).
int painted_reach(Node& node) {
    int reach = 0;
    if (auto shadow = node.shadow()) {
        const Shadow& s = shadow->first;
        reach = int(std::ceil(std::max(std::abs(s.offset.x), std::abs(s.offset.y)) + std::max(s.blur, 0.0f))) + 1;
    }
    if (!node.paints_backdrop() && node.kind() != Kind::Scrollable && node.kind() != Kind::VirtualList) {
        node.for_each_child([&](Node& child) {
            if (reach < SHADOW_REACH) reach = std::max(reach, painted_reach(child));
        });
    }
    return std::min(reach, SHADOW_REACH);
}

// Past this many moved areas a pass repaints the whole window.
constexpr std::size_t MOVED_AREA_LIMIT = 128;

}  // namespace

void Node::set_lengths(Length width, Length height) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        invalidate();
    }
}

Size Node::lay_out(const layout::Limits& limits) {
    if (!dirty_ && last_limits_ && *last_limits_ == limits) {
        return last_size_;
    }
    last_size_ = compute_layout(limits);
    ++context_.layouts_computed;
    last_limits_ = limits;
    dirty_ = false;
    return last_size_;
}

float Node::min_width() {
    if (width_.kind == Length::Kind::Fixed) {
        return width_.value;
    }
    if (!min_width_) {
        min_width_ = compute_min_width();
    }
    return *min_width_;
}

void Node::invalidate() {
    dirty_ = true;
    min_width_.reset();
    for (Node* n = parent_; n != nullptr && (!n->dirty_ || n->min_width_); n = n->parent_) {
        n->dirty_ = true;
        n->min_width_.reset();
    }
}

void Node::place(Node& child, Point position, Size size) {
    const int left = snap(position.x);
    const int top = snap(position.y);
    const QRect rect(left, top, snap(position.x + size.width) - left, snap(position.y + size.height) - top);
    QWidget* w = child.widget();
    const QRect old = w->geometry();
    if (old == rect) {
        return;
    }
    w->setGeometry(rect);
    note_moved(child, old, rect);
}

void Node::note_moved(Node& child, const QRect& old, const QRect& now) {
    if (context_.geometry_changed) {
        return;
    }
    // The parent's place in the root widget; the whole window when it is not below the root.
    QPoint origin(0, 0);
    QWidget* at = child.widget()->parentWidget();
    while (at != nullptr && at != context_.root_widget) {
        origin += at->pos();
        at = at->parentWidget();
    }
    if (at == nullptr || context_.moved_areas.size() + 2 > MOVED_AREA_LIMIT) {
        context_.geometry_changed = true;
        context_.moved_areas.clear();
        return;
    }
    const int reach = painted_reach(child);
    auto& areas = context_.moved_areas;
    for (const QRect& r : {old, now}) {
        const QRect area = r.translated(origin).adjusted(-reach, -reach, reach, reach);
        // Children are placed before their parent: a parent's area drops the children's it covers.
        while (!areas.empty() && area.contains(areas.back())) areas.pop_back();
        if (areas.empty() || !areas.back().contains(area)) areas.push_back(area);
    }
}

void paint_node_shadow(QPainter& painter, Node& node, const QRect& rect, ShadowCache& cache) {
    if (auto shadow = node.shadow()) {
        cache.paint(painter, QRectF(rect), shadow->second, shadow->first);
    }
}

QColor inherited_text_color(Node& node) {
    for (Node* n = node.parent_node(); n != nullptr; n = n->parent_node()) {
        if (auto c = n->content_text_color()) {
            return to_qcolor(*c);
        }
    }
    return node.widget()->palette().color(QPalette::WindowText);
}

void paint_descendant_shadows(QPainter& painter, Node& from, QPoint offset, const QRect& clip, ShadowCache& cache) {
    from.for_each_child([&](Node& child) {
        QWidget* w = child.widget();
        if (w->isHidden()) {
            return;
        }
        const QRect rect = w->geometry().translated(offset);
        if (!rect.adjusted(-SHADOW_REACH, -SHADOW_REACH, SHADOW_REACH, SHADOW_REACH).intersects(clip)) {
            return;
        }
        paint_node_shadow(painter, child, rect, cache);
        if (!child.paints_backdrop() && child.kind() != Kind::Scrollable && child.kind() != Kind::VirtualList) {
            paint_descendant_shadows(painter, child, rect.topLeft(), clip, cache);
        }
    });
}

}  // namespace ui::qt
