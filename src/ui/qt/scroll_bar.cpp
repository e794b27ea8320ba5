/*
 * Leaves the placing of the scroll handle to Qt's style sheet engine and paints the handle itself.
 * set_widths turns the two widths into an inset and a radius, writes both into the sheet and keeps
 * them in fields. paintEvent then asks the style for the handle's rect and shapes it with the same
 * two numbers, so sheet and fields have to change together.
 */
#include "ui/qt/scroll_bar.hpp"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

#include "ui/qt/paint.hpp"
#include "ui/qt/rounded_region.hpp"
#include "ui/style/palette.hpp"

namespace ui::qt {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void ScrollBar::set_widths(float bar_width, float scroller_width) {
    // A bar 10 wide with a scroller of 6 gives inset 2 and radius 3; a scroller wider than its bar
    // gives inset 0.
    const int inset = std::max(0, int(std::lround((bar_width - scroller_width) / 2.0f)));
    const int radius = std::max(0, int(scroller_width / 2.0f));
    // The sheet test lets a first call through even when it yields 0 and 0, the fields' initial
    // values.
    if (inset == inset_ && radius == radius_ && !styleSheet().isEmpty()) return;
    inset_ = inset;
    radius_ = radius;
    // The sheet sets the geometry the style places and hit-tests the handle by; the handle is
    // painted here, where it takes no trip through Qt's thread pool.
    const QString axis = orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    setStyleSheet(QStringLiteral(
                      "QScrollBar:%1 { background: transparent; border: none; margin: 0; }"
                      "QScrollBar::handle:%1 { border-radius: %2px; margin: %3px; min-height: 24px; min-width: 24px; }"
                      "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { width: 0; height: 0; border: none; background: none; }"
                      "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }")
                      .arg(axis)
                      .arg(radius)
                      .arg(inset));
}

void ScrollBar::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove_part = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const QRectF handle = QRectF(groove_part).adjusted(inset_, inset_, -inset_, -inset_);
    if (handle.isEmpty()) return;
    const bool hovered = (option.activeSubControls & QStyle::SC_ScrollBarSlider) != 0;
    const QColor color = to_qcolor(ui::palette().text_muted.with_alpha(hovered ? 0.55f : 0.35f));
    QPainter painter(this);
    // fill_rounded_rect expects a clamped radius, so it is held to half the handle's shorter side.
    fill_rounded_rect(painter, handle, std::min<qreal>(radius_, std::min(handle.width(), handle.height()) / 2.0), color);
}

}  // namespace ui::qt
