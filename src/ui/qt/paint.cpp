/*
 * Turns appearance records into painter calls. Surfaces, checkbox boxes and focus rings all go
 * through one routine that limits the corner radius, fills first and then lays the border band
 * over the fill. Colours are clamped to 0 to 1 on the way to Qt. The distance function at the end
 * is pure arithmetic and touches no painter.
 */
#include "ui/qt/paint.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/qt/rounded_region.hpp"
#include "ui/style/palette.hpp"

namespace ui::qt {

QColor to_qcolor(const Color& c) {
    return QColor::fromRgbF(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
                            std::clamp(c.a, 0.0f, 1.0f));
}

float clamp_radius(float radius, const QRectF& rect) {
    constexpr float CAPSULE = 999.0f;
    constexpr float ONE_LINE_HEIGHT = 52.0f;  // a field or a pill button with its padding
    constexpr float CARD_RADIUS = 16.0f;
    // With radius 999, a 120 by 40 rect stays a capsule of radius 20, while a 300 by 200 one gets
    // 16.
    if (radius >= CAPSULE && rect.height() > ONE_LINE_HEIGHT) {
        radius = CARD_RADIUS;
    }
    const float half = float(std::min(rect.width(), rect.height())) / 2.0f;
    // The inner max keeps the upper bound from going below zero for a rect of negative size, as
    // std::clamp needs ordered bounds.
    return std::clamp(radius, 0.0f, std::max(half, 0.0f));
}

void paint_surface(QPainter& painter, const QRectF& rect, const Color& background, const Border& border) {
    const bool has_fill = !background.is_transparent();
    const bool has_border = border.width > 0.0f && !border.color.is_transparent();
    if ((!has_fill && !has_border) || rect.isEmpty()) {
        return;
    }
    const float radius = clamp_radius(border.radius, rect);
    if (has_fill) {
        fill_rounded_rect(painter, rect, radius, to_qcolor(background));
    }
    if (has_border) {
        paint_border_band(painter, rect, radius, border.width, to_qcolor(border.color));
    }
}

void paint_checkbox_box(QPainter& painter, const QRectF& box, const CheckboxAppearance& look, bool checked) {
    paint_surface(painter, box, look.background, look.border);
    if (!checked || look.icon_color.is_transparent()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(to_qcolor(look.icon_color));
    // An eighth of the box, but at least 1.5: a 16 wide box gets 2.
    pen.setWidthF(std::max(1.5, box.width() / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath mark;
    mark.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.69);
    mark.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.33);
    painter.drawPath(mark);
    painter.restore();
}

void paint_focus_ring(QPainter& painter, const QRectF& rect, float radius) {
    paint_surface(painter, rect, TRANSPARENT, Border{palette().accent, 2.0f, radius});
}

// `px` and `py` are measured from the box centre. With half sizes 10 and radius 4, (13, 0) gives 7
// - 4 = 3 and the centre gives -6 - 4 = -10.
float rounded_box_distance(float px, float py, float half_w, float half_h, float radius) {
    const float qx = std::abs(px) - half_w + radius;
    const float qy = std::abs(py) - half_h + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

}  // namespace ui::qt
