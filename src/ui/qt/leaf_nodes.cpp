#include "ui/qt/leaf_nodes.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "ui/qt/paint.hpp"

namespace ui::qt {
namespace {

bool same_layout(const TextProps& a, const TextProps& b) {
    return a.content == b.content && a.size == b.size && a.line_height == b.line_height && a.font == b.font &&
           a.width == b.width && a.height == b.height && a.wrapping == b.wrapping;
}

}  // namespace

TextNode::TextNode(RenderContext& context, QWidget* parent) : QWidget(parent), Node(context, Kind::Text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextNode::apply(const TextProps& props) {
    if (props == props_ && !needs_layout()) {
        return;
    }
    const bool relayout = !same_layout(props, props_) || needs_layout();
    props_ = props;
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

void TextNode::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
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
    props_ = props;
    enabled_ = enabled;
    setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    label_.set(QString::fromStdString(props_.label), make_font(props_.font, props_.text_size),
               props_.text_size * props_.text_line_height, Wrapping::Word);
    invalidate();
    update();
}

Size CheckboxNode::compute_layout(const layout::Limits& limits) {
    placed_ = layout::checkbox(limits, props_.width, props_.size, props_.spacing, [&](const layout::Limits& l) {
        return layout::text(l, props_.width, Shrink, [&](Size bounds) { return label_.measure(bounds.width); });
    });
    return placed_.size;
}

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
}

void CheckboxNode::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void CheckboxNode::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void CheckboxNode::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CheckboxNode::mouseReleaseEvent(QMouseEvent* event) {
    if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        context().activate) {
        context().activate(source(), Activation{Activation::Kind::Toggle, {}, !props_.checked});
    }
}

}  // namespace ui::qt
