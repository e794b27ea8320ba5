/*
 * Implements the widgets for text, empty space and checkboxes. Their apply methods store new
 * properties and invalidate the layout when it may change; compute_layout then works from the
 * stored state, and the text and checkbox paint from it too. User input does not change a
 * checkbox's checked state directly: toggle reports the wanted state through the context, and the
 * box changes when a later apply brings the new value.
 */
#include "ui/qt/leaf_nodes.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/qt/accessibility.hpp"
#include "ui/qt/paint.hpp"

namespace ui::qt {
namespace {

// Covers what shapes or measures the text. A change in anything else, such as color or alignment,
// needs only a repaint.
bool same_layout(const TextProps& a, const TextProps& b) {
    return a.content == b.content && a.size == b.size && a.line_height == b.line_height && a.font == b.font &&
           a.width == b.width && a.height == b.height && a.wrapping == b.wrapping;
}

}  // namespace

TextNode::TextNode(RenderContext& context, QWidget* parent) : QWidget(parent), Node(context, Kind::Text) {
    // Mouse events go to the widget beneath, so a text inside something clickable does not block
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextNode::apply(const TextProps& props) {
    // Equal props are not enough to stop here: while a layout is still needed, the text is shaped
    // again.
    if (props == props_ && !needs_layout()) {
        return;
    }
    const bool relayout = !same_layout(props, props_) || needs_layout();
    const bool renamed = props.content != props_.content;
    props_ = props;
    // Sent once props_ is replaced, so whoever reads props() in response gets the new text.
    if (renamed) {
        notify_name_changed(*this);
    }
    if (relayout) {
        shape_.set(QString::fromStdString(props_.content), make_font(props_.font, props_.size),
                   props_.size * props_.line_height, props_.wrapping);
        invalidate();
    }
    update();
}

Size TextNode::compute_layout(const layout::Limits& limits) {
    return layout::text(limits, props_.width, props_.height, [&](Size bounds) { return shape_.measure(bounds.width); });
}

float TextNode::compute_min_width() { return shape_.min_width(); }

float TextNode::label_width() {
    // A fixed width wins over the measured one, even when the text on one line is longer or
    // shorter.
    return layout_width().kind == Length::Kind::Fixed ? layout_width().value : shape_.one_line_width();
}

void TextNode::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Without its own color, the text takes that of the nearest ancestor that gives one, looked up
    // at each paint.
    painter.setPen(props_.color ? to_qcolor(*props_.color) : inherited_text_color(*this));
    shape_.draw(painter, QRectF(rect()), props_.align_x, props_.align_y);
}

SpaceNode::SpaceNode(RenderContext& context, QWidget* parent) : QWidget(parent), Node(context, Kind::Space) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpaceNode::apply(const SpaceProps& props) {
    if (props != props_) {
        props_ = props;
        invalidate();
    }
}

Size SpaceNode::compute_layout(const layout::Limits& limits) {
    return limits.width(props_.width).height(props_.height).resolve(props_.width, props_.height, Size{});
}

CheckboxNode::CheckboxNode(RenderContext& context, QWidget* parent) : QWidget(parent), Node(context, Kind::Checkbox) {}

void CheckboxNode::apply(const CheckboxProps& props, bool enabled) {
    if (props == props_ && enabled == enabled_ && !needs_layout()) {
        return;
    }
    const bool checked_changed = props.checked != props_.checked;
    const bool renamed = props.label != props_.label;
    if (enabled != enabled_) {
        enabled_ = enabled;
        // Disabling while Space is held drops the press, so the release that follows toggles
        // nothing, even if the box is enabled again by then.
        key_down_ = key_down_ && enabled_;
        setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(enabled_ ? Qt::TabFocus : Qt::NoFocus);
        // The new focus policy adds the widget to the Tab order or takes it out.
        context().focus_order_changed = true;
        notify_enabled_changed(*this);
    }
    props_ = props;
    if (checked_changed) {
        notify_checked_changed(*this);
    }
    if (renamed) {
        notify_name_changed(*this);
    }
    label_.set(QString::fromStdString(props_.label), make_font(props_.font, props_.text_size),
               props_.text_size * props_.text_line_height, Wrapping::Word);
    invalidate();
    update();
}

Size CheckboxNode::compute_layout(const layout::Limits& limits) {
    // Kept because paintEvent draws the box and the label at the positions found here.
    placed_ = layout::checkbox(limits, props_.width, props_.size, props_.spacing, [&](const layout::Limits& l) {
        return layout::text(l, props_.width, Shrink, [&](Size bounds) { return label_.measure(bounds.width); });
    });
    return placed_.size;
}

// The label wraps at words, so its longest word sets its share: a box of 16, spacing of 8 and a
// word of 50 give 74.
float CheckboxNode::compute_min_width() { return props_.size + props_.spacing + label_.min_width(); }

void CheckboxNode::paintEvent(QPaintEvent*) {
    const CheckboxStyle& style = props_.style;
    const CheckboxAppearance look = !enabled_ ? style.disabled(props_.checked)
                                    : hovered_ ? style.hovered(props_.checked)
                                               : style.active(props_.checked);
    QPainter painter(this);
    const QRectF box(placed_.box_position.x, placed_.box_position.y, props_.size, props_.size);
    paint_checkbox_box(painter, box, look, props_.checked);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(to_qcolor(look.text_color));
    const QRectF label(placed_.label_position.x, placed_.label_position.y, placed_.label_size.width,
                       placed_.label_size.height);
    label_.draw(painter, label, Alignment::Start, Alignment::Start);
    if (hasFocus()) {
        paint_focus_ring(painter, QRectF(rect()), look.border.radius + 2.0f);
    }
}

void CheckboxNode::toggle() {
    if (enabled_ && context().activate) {
        // The value comes from the last applied props, so two toggles before the next apply both
        // report the same state.
        context().activate(source(), Activation{Activation::Kind::Toggle, {}, !props_.checked});
    }
}

void CheckboxNode::keyPressEvent(QKeyEvent* event) {
    if (!enabled_ || event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // An auto-repeat alone does not start a press: if Space was already down when focus arrived,
    // its release toggles nothing.
    key_down_ = key_down_ || !event->isAutoRepeat();
    event->accept();
}

void CheckboxNode::keyReleaseEvent(QKeyEvent* event) {
    // Holding Space can send auto-repeat releases too; only the real one ends the press.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !key_down_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    key_down_ = false;
    toggle();
}

void CheckboxNode::focusInEvent(QFocusEvent*) { update(); }

void CheckboxNode::focusOutEvent(QFocusEvent*) {
    // The release would go to another widget, so the press is cancelled.
    key_down_ = false;
    update();
}

void CheckboxNode::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void CheckboxNode::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// Accepted so that the press does not travel on to the parent widget.
void CheckboxNode::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CheckboxNode::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release here even after a drag off the widget; letting go outside cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
    }
}

}  // namespace ui::qt
