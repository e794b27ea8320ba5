#pragma once

#include <QWidget>

#include "ui/qt/node.hpp"

namespace ui::qt {

// A container: padding, size limits, alignment and an optional surface around one child.
class ContainerNode final : public QWidget, public Node {
public:
    ContainerNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }

    void apply(const ContainerProps& props);
    const ContainerProps& props() const { return props_; }
    Node* content() const { return content_; }
    void set_content(Node* content);

    void for_each_child(FunctionRef<void(Node&)> visit) override;
    std::optional<std::pair<Shadow, float>> shadow() const override;
    bool paints_backdrop() const override;
    std::optional<Color> content_text_color() const override;
    float corner_radius() const override;
    bool paints_from_corner() const override { return true; }

protected:
    Size compute_layout(const layout::Limits& limits) override;
    float compute_min_width() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SurfaceAppearance> appearance() const;
    bool is_capsule() const;

    ContainerProps props_;
    Node* content_ = nullptr;
};

// A button around one child. Draws its appearance for the active, hovered, pressed or
// disabled state and reports a press when released over it while enabled. While enabled it
// joins the Tab order and is pressed by Space (on release) or Enter.
class ButtonNode final : public QWidget, public Node {
public:
    ButtonNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }

    void apply(const ButtonProps& props, bool enabled);
    bool enabled() const { return enabled_; }
    bool is_down() const { return (pressed_ && hovered_) || key_down_; }
    // Reports a press when enabled (keyboard and assistive tools).
    void press();
    Node* content() const { return content_; }
    void set_content(Node* content);

    void for_each_child(FunctionRef<void(Node&)> visit) override;
    std::optional<std::pair<Shadow, float>> shadow() const override;
    bool paints_backdrop() const override;
    std::optional<Color> content_text_color() const override;
    float corner_radius() const override;
    bool paints_from_corner() const override { return true; }
    ButtonAppearance appearance() const;

protected:
    Size compute_layout(const layout::Limits& limits) override;
    float compute_min_width() override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ButtonProps props_;
    bool enabled_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    bool key_down_ = false;  // Space held
    Node* content_ = nullptr;
};

}  // namespace ui::qt
