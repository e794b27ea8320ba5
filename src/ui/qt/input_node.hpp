#pragma once

#include <QLineEdit>

#include "ui/qt/node.hpp"

namespace ui::qt {

// A text input on a Qt line edit, so input methods, selection, clipboard and undo come from Qt.
// The frame is painted from the input style. The text is replaced only when the element's value
// differs from what the field shows, keeping the cursor, selection and composition while the
// user types. Without an input callback it is read-only and drawn disabled.
class InputNode final : public QLineEdit, public Node {
public:
    InputNode(RenderContext& context, QWidget* parent);
    QWidget* widget() override { return this; }

    void apply(const TextInputProps& props, bool editable, bool submits);
    bool editable() const { return editable_; }

protected:
    Size compute_layout(const layout::Limits& limits) override;
    float compute_min_width() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh_colors();

    TextInputProps props_;
    bool editable_ = false;
    bool submits_ = false;
    bool first_ = true;
    bool applying_ = false;  // the text is being set from the element's value
};

}  // namespace ui::qt
