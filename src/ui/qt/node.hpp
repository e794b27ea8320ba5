#pragma once

#include <QRect>

#include <memory>
#include <optional>
#include <string>

#include "ui/appearance.hpp"
#include "ui/element.hpp"
#include "ui/function_ref.hpp"
#include "ui/layout.hpp"
#include "ui/qt/render_context.hpp"

class QWidget;

namespace ui::qt {

// The widget side of one element: a Qt widget that also knows its layout and its shadow.
// Layout results are cached per limits, the minimum width until the next change; `invalidate`
// marks this node and its ancestors for a new layout (a dirty node always has dirty ancestors).
// Main thread only.
class Node {
public:
    Node(RenderContext& context, Kind kind) : context_(context), kind_(kind) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual QWidget* widget() = 0;
    Kind kind() const { return kind_; }

    Node* parent_node() const { return parent_; }
    void set_parent(Node* parent) { parent_ = parent; }

    // The key of the element this widget was made for (empty: unkeyed).
    const std::string& key() const { return key_; }
    void set_key(const std::string& key) {
        if (key != key_) {
            key_ = key;
        }
    }

    // The lazy element this widget was shown for, kept to compare the next pass's key with;
    // null when the element at this place is not lazy.
    const std::shared_ptr<const void>& lazy() const { return lazy_; }
    void set_lazy(std::shared_ptr<const void> lazy) { lazy_ = std::move(lazy); }

    // The element this widget shows now, for turning actions into messages.
    const void* source() const { return source_; }
    void set_source(const void* source) { source_ = source; }

    // The lengths the parent lays this node out with (unset lengths already resolved).
    Length layout_width() const { return width_; }
    Length layout_height() const { return height_; }
    void set_lengths(Length width, Length height);

    // Size for `limits`, laying out the children when needed.
    Size lay_out(const layout::Limits& limits);
    // The narrowest this node can be without hiding its content: a fixed width, else what
    // `compute_min_width` answers (a label on one line, a text's longest word).
    float min_width();
    // The narrowest this node can be with a text that it holds on one line: a label's width for
    // a text, else its minimum width.
    virtual float label_width() { return min_width(); }
    void invalidate();
    bool needs_layout() const { return dirty_; }

    // Puts a child at `position` (relative to this widget) with `size`.
    void place(Node& child, Point position, Size size);

    virtual void for_each_child(FunctionRef<void(Node&)> visit) { (void)visit; }

    // The shadow this surface casts, drawn by the nearest painting ancestor.
    virtual std::optional<std::pair<Shadow, float>> shadow() const { return std::nullopt; }
    // Whether this widget paints a backdrop over which the shadows of its descendants belong.
    virtual bool paints_backdrop() const { return false; }
    // The colour for contained texts that have none of their own (a button's label colour).
    virtual std::optional<Color> content_text_color() const { return std::nullopt; }
    // The radius of the corners this widget draws (0: none).
    virtual float corner_radius() const { return 0.0f; }
    // Whether what it paints itself is anchored at its top-left corner, so that a resize from
    // there changes only the bands along its moved edges (its children record their own moves).
    virtual bool paints_from_corner() const { return false; }

protected:
    // Records for the repaint after layout where `child` was and is now. A widget that paints from
    // its corner and kept that corner records only the bands along its edges that moved.
    void note_moved(Node& child, const QRect& old, const QRect& now);
    virtual Size compute_layout(const layout::Limits& limits) = 0;
    virtual float compute_min_width() { return 0.0f; }
    RenderContext& context() { return context_; }

private:
    RenderContext& context_;
    Kind kind_;
    Node* parent_ = nullptr;
    const void* source_ = nullptr;
    std::string key_;
    std::shared_ptr<const void> lazy_;
    Length width_ = Shrink;
    Length height_ = Shrink;
    bool dirty_ = true;
    bool placed_ = false;  // set by the first `place`
    std::optional<layout::Limits> last_limits_;
    std::optional<float> min_width_;
    Size last_size_;
};

// Paints the shadows of the descendants of `from` that have no painting ancestor below `from`;
// `offset` is the place of `from`'s origin in painter coordinates. Only shadows near `clip` are drawn.
void paint_descendant_shadows(QPainter& painter, Node& from, QPoint offset, const QRect& clip, ShadowCache& cache);

// Records the place of a widget about to go, with the shadows drawn around it, for the repaint
// after layout.
void note_removed(Node& node, RenderContext& context);

// Paints the shadow of `node` itself when it casts one; `rect` is its place in painter coordinates.
void paint_node_shadow(QPainter& painter, Node& node, const QRect& rect, ShadowCache& cache);

// The colour a text without its own colour takes inside `node`.
QColor inherited_text_color(Node& node);

}  // namespace ui::qt
