/*
 * Connects a line edit to the element tree: apply copies the properties into the widget, and the
 * user's edits and submits go back out through the context's activate callback. A flag held while
 * apply sets the text keeps that change from being reported as an edit. Colors reach Qt through
 * the palette, while the background and border are painted here, beneath Qt's own drawing of the
 * text.
 */
#include "ui/qt/input_node.hpp"

#include <QPainter>

#include <cmath>

#include "ui/qt/paint.hpp"
#include "ui/qt/text_shape.hpp"

namespace ui::qt {

InputNode::InputNode(RenderContext& context, QWidget* parent) : QLineEdit(parent), Node(context, Kind::TextInput) {
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Every change but the view's own value is an edit: typing, and an assistive tool setting
    // the text.
    QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!applying_ && editable_ && this->context().activate) {
            this->context().activate(source(), Activation{Activation::Kind::Input, text.toStdString(), false});
        }
    });
    QObject::connect(this, &QLineEdit::returnPressed, this, [this] {
        if (editable_ && submits_ && this->context().activate) {
            this->context().activate(source(), Activation{Activation::Kind::Submit, {}, false});
        }
    });
}

void InputNode::apply(const TextInputProps& props, bool editable, bool submits) {
    submits_ = submits;
    // The first call sets everything, because a property equal to its default in props_ would
    // otherwise never reach the line edit.
    if (first_ || props.font != props_.font || props.size != props_.size) {
        setFont(make_font(props.font, props.size));
    }
    if (first_ || props.placeholder != props_.placeholder) {
        setPlaceholderText(QString::fromStdString(props.placeholder));
        setAccessibleName(placeholderText());  // what the field is for
    }
    if (first_ || props.secure != props_.secure) {
        setEchoMode(props.secure ? QLineEdit::Password : QLineEdit::Normal);
    }
    if (first_ || props.padding != props_.padding) {
        setTextMargins(int(std::lround(props.padding.left)), int(std::lround(props.padding.top)),
                       int(std::lround(props.padding.right)), int(std::lround(props.padding.bottom)));
    }
    if (first_ || editable != editable_) {
        editable_ = editable;
        setReadOnly(!editable);
        // A read-only field leaves the Tab order but still takes focus by click, so its text can
        // be selected and copied.
        setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    }
    const QString value = QString::fromStdString(props.value);
    // Compared with the text on show, not with the last props, so an edit that the element's value
    // does not reflect is replaced on the next apply.
    if (value != text()) {
        // A value the user did not type (a reset, a reload): keep the cursor where it can stay.
        const int cursor = cursorPosition();
        applying_ = true;
        setText(value);
        applying_ = false;
        // setText moves the cursor to the end. A cursor at 5 goes back to 5 in a longer value, but
        // to 3 when the new value is "abc".
        setCursorPosition(std::min<int>(cursor, int(value.size())));
    }
    // Worked out before props_ is overwritten. Value and font are left out because compute_layout
    // reads neither.
    const bool relayout = first_ || props.size != props_.size || props.line_height != props_.line_height ||
                          props.padding != props_.padding || props.width != props_.width;
    props_ = props;
    first_ = false;
    refresh_colors();
    if (relayout) {
        invalidate();
    }
}

void InputNode::refresh_colors() {
    const InputStyle& style = props_.style;
    QPalette p = palette();
    const QColor text_color = to_qcolor(editable_ ? style.value_color() : style.disabled_color());
    const QColor placeholder = to_qcolor(style.placeholder_color());
    const QColor selection = to_qcolor(style.selection_color());
    // These three decide whether the palette is out of date; the other roles set below repeat the
    // text color or are constant.
    if (p.color(QPalette::Text) == text_color && p.color(QPalette::PlaceholderText) == placeholder &&
        p.color(QPalette::Highlight) == selection) {
        return;
    }
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, text_color);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::Highlight, selection);
        p.setColor(group, QPalette::HighlightedText, text_color);
        // Transparent, so that Qt's drawing does not cover the surface painted in paintEvent.
        p.setColor(group, QPalette::Base, Qt::transparent);
        p.setColor(group, QPalette::Window, Qt::transparent);
    }
    setPalette(p);
}

Size InputNode::compute_layout(const layout::Limits& limits) {
    return layout::text_input(limits, props_.width, props_.size, props_.line_height, props_.padding);
}

float InputNode::compute_min_width() {
    constexpr float USABLE_WIDTH = 120.0f;  // narrower, a field shows too little of what is typed
    return USABLE_WIDTH;
}

void InputNode::paintEvent(QPaintEvent* event) {
    const InputStyle& style = props_.style;
    // Disabled is tested first, since a read-only field can still have focus.
    const InputAppearance look = !editable_ ? style.disabled() : hasFocus() ? style.focused() : style.active();
    {
        // This painter must end before the base class opens its own: a widget takes one active
        // painter at a time.
        QPainter painter(this);
        paint_surface(painter, QRectF(rect()), look.background, look.border);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace ui::qt
