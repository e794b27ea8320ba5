#pragma once

#include <QScrollBar>

// The scroll bar of scroll areas and virtual lists: no arrows and no page fill, only a rounded
// handle inset in its groove, in the muted text colour (stronger under the pointer).

namespace ui::qt {

class ScrollBar final : public QScrollBar {
public:
    ScrollBar(Qt::Orientation orientation, QWidget* parent);

    // The groove's `bar_width` across and the handle's `scroller_width`, centred in it.
    void set_widths(float bar_width, float scroller_width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_ = 0;
    int radius_ = 0;
};

}  // namespace ui::qt
