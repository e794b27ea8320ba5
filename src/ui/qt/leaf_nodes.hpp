#pragma once

#include <QWidget>

#include "ui/qt/node.hpp"
#include "ui/qt/text_shape.hpp"

namespace ui::qt {

// A text drawn with its exact pixel size and line height; never elided. Its minimum width is
// its longest word (its whole width when it does not wrap).
class TextNode final : public QWidget, public Node {
public:
    TextNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }

    void apply(const TextProps& props);
    const TextProps& props() const { return props_; }
    int line_count() const { return shape_.line_count(); }
    float label_width() override;

protected:
    Size compute_layout(const layout::Limits& limits) override;
    float compute_min_width() override;
    void paintEvent(QPaintEvent* event) override;

private:
    TextProps props_;
    TextShape shape_;
};

// Empty room.
class SpaceNode final : public QWidget, public Node {
public:
    SpaceNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }
    void apply(const SpaceProps& props);

protected:
    Size compute_layout(const layout::Limits& limits) override;

private:
    SpaceProps props_;
};

// A box and its label; clicking anywhere on it toggles when enabled. While enabled it joins the
// Tab order and Space toggles it (on release).
class CheckboxNode final : public QWidget, public Node {
public:
    CheckboxNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }
    void apply(const CheckboxProps& props, bool enabled);
    bool enabled() const { return enabled_; }
    const CheckboxProps& props() const { return props_; }
    // Reports the opposite state when enabled (keyboard and assistive tools).
    void toggle();

protected:
    Size compute_layout(const layout::Limits& limits) override;
    float compute_min_width() override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CheckboxProps props_;
    bool enabled_ = false;
    bool hovered_ = false;
    bool key_down_ = false;  // Space held
    TextShape label_;
    layout::CheckboxResult placed_{};
};

}  // namespace ui::qt
