#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;

// Surfaces' backgrounds and borders, filled in pieces.
//
// Qt's raster engine hands every batch of 96 spans or more to a thread pool and waits for it;
// a card's antialiased fill and stroked border make dozens of such batches, and the hand-offs
// cost more than the pixels. So a rounded region is filled as pixel rows and columns of the
// coverage they get, a few dozen rows per fill, and its four corners as small paths cut on pixel
// lines. The pieces meet on pixel lines, so no pixel is drawn twice.

namespace ui::qt {

// Rows per fill or blit: a span each, or a few where the clip splits a row, under the threshold.
inline constexpr int ROWS_PER_FILL = 32;

// A rounded rect less an inner one (none when `inner` is empty), in device pixels.
struct RoundedRegion {
    QRectF outer;
    qreal outer_radius = 0.0;
    QRectF inner;
    qreal inner_radius = 0.0;
};

// What a pen `width` wide strokes inside `rect` (device pixels), with the look of Qt's own
// stroke: a pen one pixel wide or thinner is a one-pixel band whose opacity is scaled by the
// width, a wider one the band itself.
struct BorderBand {
    RoundedRegion region;
    qreal opacity = 1.0;  // the colour's alpha is multiplied by it
};
BorderBand border_band(const QRectF& device_rect, qreal device_radius, qreal device_width);

// The region as one path, filled odd-even: what the pieces add up to.
QPainterPath rounded_region_path(const RoundedRegion& region);

// `rect` rounded by `radius` (already clamped), in the painter's coordinates.
void fill_rounded_rect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// The border of that rect, `width` wide.
void paint_border_band(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color);

}  // namespace ui::qt
