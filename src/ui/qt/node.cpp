#include "ui/qt/node.hpp"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

// The place of `widget`'s parent in the root widget; nullopt when it is not below the root.
std::optional<QPoint> parent_origin(QWidget* widget, const QWidget* root) {
    QPoint origin(0, 0);
    QWidget* at = widget->parentWidget();
    while (at != nullptr && at != root) {
        origin += at->pos();
        at = at->parentWidget();
    }
    if (at == nullptr) return std::nullopt;
    return origin;
}

// Whether the pass can record `adding` more areas; past the limit it repaints the whole window.
bool room_for(RenderContext& context, std::size_t adding) {
    if (context.moved_areas.size() + adding <= MOVED_AREA_LIMIT) return true;
    context.geometry_changed = true;
    context.moved_areas.clear();
    return false;
}

void add_area(RenderContext& context, const QRect& area) {
    auto& areas = context.moved_areas;
    // Children are placed before their parent: a parent's area drops the children's it covers.
    while (!areas.empty() && area.contains(areas.back())) areas.pop_back();
    if (areas.empty() || !areas.back().contains(area)) areas.push_back(area);
}

// Where a widget with static contents that grew or shrank from its top-left corner paints
// differently: the bands along the edges that moved, from inside its corners (and the inner fade
// of its shadow) to its reach past the farther edge. Everything else it paints is unchanged, and
// children that moved record themselves.
std::vector<QRect> edge_bands(const QRect& old, const QRect& now, int reach, int zone) {
    std::vector<QRect> bands;
    const int left = now.left() - reach;
    const int top = now.top() - reach;
    const int right = now.left() + std::max(old.width(), now.width()) + reach;
    const int bottom = now.top() + std::max(old.height(), now.height()) + reach;
    if (old.height() != now.height()) {
        const int from = std::max(top, now.top() + std::min(old.height(), now.height()) - zone);
        bands.emplace_back(QPoint(left, from), QPoint(right - 1, bottom - 1));
    }
    if (old.width() != now.width()) {
        const int from = std::max(left, now.left() + std::min(old.width(), now.width()) - zone);
        bands.emplace_back(QPoint(from, top), QPoint(right - 1, bottom - 1));
    }
    return bands;
}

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
    const bool first = !child.placed_;
    child.placed_ = true;
    // Qt repaints the whole of a resized widget unless its contents are static, and then only
    // what the resize uncovered; `note_moved` adds the moved edges. The attribute is set for the
    // resize alone: Qt keeps its static widgets in a list it searches on every add and resize.
    const bool from_corner = !first && old.topLeft() == rect.topLeft() && child.paints_from_corner();
    if (from_corner) w->setAttribute(Qt::WA_StaticContents, true);
    w->setGeometry(rect);
    if (from_corner) w->setAttribute(Qt::WA_StaticContents, false);
    note_moved(child, first ? QRect() : old, rect);
}

void Node::note_moved(Node& child, const QRect& old, const QRect& now) {
    if (context_.geometry_changed) {
        return;
    }
    // The whole window when the widget is not below the root.
    const std::optional<QPoint> origin = parent_origin(child.widget(), context_.root_widget);
    if (!origin) {
        context_.geometry_changed = true;
        context_.moved_areas.clear();
        return;
    }
    if (!room_for(context_, 2)) return;
    const int reach = painted_reach(child);
    const bool edges_only = old.isValid() && old.topLeft() == now.topLeft() && old.size() != now.size() &&
                            child.paints_from_corner();
    if (edges_only) {
        // A corner's radius is at most half the shorter side.
        const float widest_corner =
            float(std::max(std::min(old.width(), old.height()), std::min(now.width(), now.height()))) / 2.0f;
        const int zone = int(std::ceil(std::min(child.corner_radius(), widest_corner))) + reach + 2;
        for (const QRect& band : edge_bands(old, now, reach, zone)) add_area(context_, band.translated(*origin));
        return;
    }
    for (const QRect& r : {old, now}) {
        if (r.isValid()) add_area(context_, r.translated(*origin).adjusted(-reach, -reach, reach, reach));
    }
}

void note_removed(Node& node, RenderContext& context) {
    QWidget* w = node.widget();
    const std::optional<QPoint> origin = parent_origin(w, context.root_widget);
    if (context.geometry_changed || !w->isVisible() || !origin) {
        return;  // nothing of it is on the window
    }
    if (!room_for(context, 1)) return;
    const int reach = painted_reach(node);
    add_area(context, w->geometry().translated(*origin).adjusted(-reach, -reach, reach, reach));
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
