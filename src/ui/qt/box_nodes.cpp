/*
 * Implements the two nodes that draw a surface around a single child: a plain container and a
 * pressable button. Applying new props compares them with the old ones and asks only for the
 * layout or repaint the difference needs. Layout measures the child through a callback and then
 * places it inside the padding. The look is worked out from props and state when asked for, so
 * painting, shadows, text colour and corner radius agree. Mouse, keyboard and assistive tools all
 * end in the button's press().
 */
#include "ui/qt/box_nodes.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "ui/qt/accessibility.hpp"
#include "ui/qt/paint.hpp"

namespace ui::qt {
namespace {

// A node widget paints its own surface, then the shadows of descendants that sit on it.
void paint_backdrop(QWidget& widget, Node& node, const Color& background, const Border& border, const QRect& clip,
                    ShadowCache& shadows) {
    QPainter painter(&widget);
    paint_surface(painter, QRectF(widget.rect()), background, border);
    paint_descendant_shadows(painter, node, QPoint(0, 0), clip, shadows);
}

}  // namespace

ContainerNode::ContainerNode(RenderContext& context, QWidget* parent) : QWidget(parent), Node(context, Kind::Container) {}

void ContainerNode::apply(const ContainerProps& props) {
    // Equal props can still need work while a layout is pending, so both tests are required.
    if (props == props_ && !needs_layout()) {
        return;
    }
    const bool restyle = props.style != props_.style;
    if (restyle) {
        note_moved(*this, geometry(), geometry());  // the old look's shadow, painted by an ancestor
    }
    ContainerProps same_look = props;
    // With the old style put into the copy, comparing it with the new props shows only differences
    // outside the style. A new background colour alone then repaints without a layout.
    same_look.style = props_.style;
    // Must be read before props_ is replaced. A radius going from 8 to 999 is only a style change,
    // yet it makes the container a capsule and so changes its minimum width.
    const bool was_capsule = is_capsule();
    props_ = props;
    const bool relayout = same_look != props_ || needs_layout() || was_capsule != is_capsule();
    if (relayout) {
        invalidate();
    }
    if (restyle) {
        update();
        note_moved(*this, geometry(), geometry());  // and the new one's
    }
}

// A new content must not be null, because it is used at once. The replaced node is not deleted
// here.
void ContainerNode::set_content(Node* content) {
    if (content != content_) {
        content_ = content;
        content_->set_parent(this);
        content_->invalidate();
    }
}

void ContainerNode::for_each_child(FunctionRef<void(Node&)> visit) {
    if (content_ != nullptr) {
        visit(*content_);
    }
}

std::optional<SurfaceAppearance> ContainerNode::appearance() const {
    if (!props_.style) {
        return std::nullopt;
    }
    return appearance_of(*props_.style);
}

// The radius goes along with the shadow because an ancestor paints it and needs the shape of the
// corners.
std::optional<std::pair<Shadow, float>> ContainerNode::shadow() const {
    const auto look = appearance();
    if (!look || !look->shadow.is_visible()) {
        return std::nullopt;
    }
    return std::pair{look->shadow, look->border.radius};
}

bool ContainerNode::paints_backdrop() const {
    const auto look = appearance();
    return look && !look->background.is_transparent();
}

std::optional<Color> ContainerNode::content_text_color() const {
    const auto look = appearance();
    return look ? look->text_color : std::nullopt;
}

float ContainerNode::corner_radius() const {
    const auto look = appearance();
    return look ? look->border.radius : 0.0f;
}

bool ContainerNode::is_capsule() const {
    const auto look = appearance();
    return look && look->border.radius >= 999.0f;
}

float ContainerNode::compute_min_width() {
    // A chip or pill (a capsule) keeps its label on one line.
    const float content = content_ == nullptr ? 0.0f : is_capsule() ? content_->label_width() : content_->min_width();
    // The limit applies after the padding: content of 300 with 20 of horizontal padding and a
    // maximum of 200 gives 200.
    return std::min(content + props_.padding.horizontal(), props_.max_width);
}

// The content is measured inside the callback, within the limits the layout function hands it, and
// placed only once its position is known. An empty container measures its content as zero.
Size ContainerNode::compute_layout(const layout::Limits& limits) {
    const layout::ContainerResult r = layout::container(
        limits, layout_width(), layout_height(), props_.max_width, props_.max_height, props_.padding, props_.align_x, props_.align_y,
        [&](const layout::Limits& l) { return content_ != nullptr ? content_->lay_out(l) : Size{}; });
    if (content_ != nullptr) {
        place(*content_, r.content_position, r.content_size);
    }
    return r.size;
}

void ContainerNode::paintEvent(QPaintEvent* event) {
    const auto look = appearance();
    const SurfaceAppearance surface = look ? *look : SurfaceAppearance{};
    // With neither a background nor a border nothing is drawn, and the shadows of descendants are
    // not painted by this widget either.
    if (paints_backdrop() || surface.border.width > 0.0f) {
        paint_backdrop(*this, *this, surface.background, surface.border, event->rect(), context().shadows);
    }
}

ButtonNode::ButtonNode(RenderContext& context, QWidget* parent) : QWidget(parent), Node(context, Kind::Button) {}

void ButtonNode::apply(const ButtonProps& props, bool enabled) {
    if (props == props_ && enabled == enabled_ && !needs_layout()) {
        return;
    }
    // Only these three change the button's own measurements. Unlike a container, its minimum width
    // does not depend on the style.
    if (props.padding != props_.padding || props.width != props_.width || props.height != props_.height) {
        invalidate();
    }
    // Enabling or disabling switches to another appearance, possibly with another shadow, so it
    // counts as a restyle even when the style is equal.
    const bool restyle = props.style != props_.style || enabled != enabled_;
    if (restyle) {
        note_moved(*this, geometry(), geometry());  // the old look's shadow, painted by an ancestor
    }
    props_ = props;
    if (enabled != enabled_) {
        enabled_ = enabled;
        // Disabling drops a press in progress, so letting go of the mouse or Space later reports
        // nothing.
        pressed_ = pressed_ && enabled_;
        key_down_ = key_down_ && enabled_;
        setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(enabled_ ? Qt::TabFocus : Qt::NoFocus);
        context().focus_order_changed = true;
        notify_enabled_changed(*this);
    }
    if (restyle) {
        note_moved(*this, geometry(), geometry());  // and the new one's
    }
    update();
}

// The one way out to the application, so the enabled test here covers all callers. Without an
// activate callback the press is dropped.
void ButtonNode::press() {
    if (enabled_ && context().activate) {
        context().activate(source(), Activation{Activation::Kind::Press, {}, false});
    }
}

void ButtonNode::set_content(Node* content) {
    if (content != content_) {
        content_ = content;
        content_->set_parent(this);
        content_->invalidate();
    }
}

void ButtonNode::for_each_child(FunctionRef<void(Node&)> visit) {
    if (content_ != nullptr) {
        visit(*content_);
    }
}

// Disabled wins over down, and down over hovered. A mouse press dragged off the button is no
// longer down, so it shows the active look until the pointer returns.
ButtonAppearance ButtonNode::appearance() const {
    const ButtonStyle& style = props_.style;
    if (!enabled_) {
        return style.disabled();
    }
    if (is_down()) {
        return style.pressed();
    }
    return hovered_ ? style.hovered() : style.active();
}

std::optional<std::pair<Shadow, float>> ButtonNode::shadow() const {
    const ButtonAppearance look = appearance();
    if (!look.shadow.is_visible()) {
        return std::nullopt;
    }
    return std::pair{look.shadow, look.border.radius};
}

bool ButtonNode::paints_backdrop() const { return !appearance().background.is_transparent(); }

std::optional<Color> ButtonNode::content_text_color() const { return appearance().text_color; }

float ButtonNode::corner_radius() const { return appearance().border.radius; }

float ButtonNode::compute_min_width() {
    // A label on one line; a button around more than a text (a card) lets its texts wrap.
    return (content_ != nullptr ? content_->label_width() : 0.0f) + props_.padding.horizontal();
}

Size ButtonNode::compute_layout(const layout::Limits& limits) {
    const layout::ContainerResult r =
        layout::padded(limits, layout_width(), layout_height(), props_.padding,
                       [&](const layout::Limits& l) { return content_ != nullptr ? content_->lay_out(l) : Size{}; });
    if (content_ != nullptr) {
        place(*content_, r.content_position, r.content_size);
    }
    return r.size;
}

void ButtonNode::paintEvent(QPaintEvent* event) {
    const ButtonAppearance look = appearance();
    paint_backdrop(*this, *this, look.background, look.border, event->rect(), context().shadows);
    if (hasFocus()) {
        // The painter in paint_backdrop has ended by now; a widget can have only one active
        // painter. Drawing last puts the ring on top of the surface.
        QPainter painter(this);
        paint_focus_ring(painter, QRectF(rect()), look.border.radius);
    }
}

void ButtonNode::enterEvent(QEnterEvent*) {
    // Tracked while disabled too, so a button enabled under the pointer shows its hovered look at
    // once.
    hovered_ = true;
    update();
}

void ButtonNode::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ButtonNode::mousePressEvent(QMouseEvent* event) {
    if (enabled_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    // Accepted even when disabled or for another mouse button, so the click does not pass to a
    // widget behind, such as an enclosing button.
    event->accept();
}

void ButtonNode::mouseReleaseEvent(QMouseEvent* event) {
    const bool was_pressed = pressed_;
    // Cleared before press() so that the button is already up when the application reacts.
    // Releasing outside the button, or releasing a different mouse button, cancels the press.
    pressed_ = false;
    update();
    if (was_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        press();
    }
}

void ButtonNode::keyPressEvent(QKeyEvent* event) {
    // Key combinations go to the base class, which lets them travel on to the parent widgets.
    if (!enabled_ || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        // Repeats are accepted but do nothing, so holding the key gives one press.
        if (!event->isAutoRepeat()) {
            key_down_ = true;
            update();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) {
            press();
        }
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void ButtonNode::keyReleaseEvent(QKeyEvent* event) {
    // key_down_ is false if Space went down elsewhere, or if focus or the enabled state was lost
    // meanwhile; such a release is not a press.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !key_down_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    key_down_ = false;
    update();
    press();
}

void ButtonNode::focusInEvent(QFocusEvent*) { update(); }

void ButtonNode::focusOutEvent(QFocusEvent*) {
    // The release of Space will go to another widget, so without this the button would stay down.
    key_down_ = false;
    update();
}

}  // namespace ui::qt
