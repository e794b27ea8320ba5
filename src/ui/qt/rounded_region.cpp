#include "ui/qt/rounded_region.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui::qt {
namespace {

constexpr qreal CUT_SLACK = 1e-6;  // a centre a rounding error past a pixel line is cut on it
constexpr int ROWS_PER_ARC_FILL = 8;

// The painter's device transform when it only scales (evenly) and moves.
std::optional<QTransform> plain_device_transform(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    if (device.type() > QTransform::TxScale || scale <= 0.0 || !qFuzzyCompare(scale, device.m22())) return std::nullopt;
    return device;
}

class RegionPieces {
public:
    RegionPieces(QPainter& painter, const QTransform& to_logical, const QColor& color)
        : painter_(painter), to_logical_(to_logical), color_(color) {}

    void fill_path(const QPainterPath& device_path) { painter_.fillPath(to_logical_.map(device_path), color_); }

    // The part of the path inside `device_pixels`, a few rows at a time: an arc's edge makes a
    // span of nearly every pixel it crosses.
    void fill_path(const QPainterPath& device_path, const QRect& device_pixels) {
        const QPainterPath logical = to_logical_.map(device_path);
        for (int row = device_pixels.top(); row <= device_pixels.bottom(); row += ROWS_PER_ARC_FILL) {
            const int rows = std::min(ROWS_PER_ARC_FILL, device_pixels.bottom() + 1 - row);
            painter_.save();
            painter_.setClipRect(to_logical_.mapRect(QRectF(device_pixels.left(), row, device_pixels.width(), rows)),
                                 Qt::IntersectClip);
            painter_.fillPath(logical, color_);
            painter_.restore();
        }
    }

    // The rows between y0 and y1 across [x0, x1): a partly covered row at its share.
    void rows(qreal y0, qreal y1, int x0, int x1) {
        if (x0 >= x1) return;
        across_pixels(y0, y1, [&](int y, int count, qreal cover) { fill_rect(x0, y, x1 - x0, count, cover); });
    }

    // The columns between x0 and x1 down [y0, y1).
    void columns(qreal x0, qreal x1, int y0, int y1) {
        if (y0 >= y1) return;
        across_pixels(x0, x1, [&](int x, int count, qreal cover) { fill_rect(x, y0, count, y1 - y0, cover); });
    }

    // A whole pixel rect, a few rows per fill.
    void fill_rect(int x, int y, int width, int height, qreal cover) {
        QColor shade = color_;
        if (cover < 1.0) shade.setAlphaF(float(color_.alphaF() * cover));
        for (int row = y; row < y + height; row += ROWS_PER_FILL) {
            const int rows = std::min(ROWS_PER_FILL, y + height - row);
            painter_.fillRect(to_logical_.mapRect(QRectF(x, row, width, rows)), shade);
        }
    }

private:
    // Calls `lines(first, count, cover)` for the pixel lines [a, b) touches: a partly covered
    // line at either end alone, the wholly covered ones between together.
    template <class Lines>
    static void across_pixels(qreal a, qreal b, Lines&& lines) {
        if (b <= a) return;
        const int first = int(std::floor(a)), whole_first = int(std::ceil(a));
        const int whole_end = int(std::floor(b)), end = int(std::ceil(b));
        if (end - first == 1) {
            lines(first, 1, b - a);
            return;
        }
        if (whole_first > first) lines(first, 1, whole_first - a);
        if (whole_end > whole_first) lines(whole_first, whole_end - whole_first, 1.0);
        if (end > whole_end) lines(whole_end, 1, b - whole_end);
    }

    QPainter& painter_;
    const QTransform& to_logical_;
    QColor color_;
};

// Fills `region` (device pixels) in pieces; the painter only scales and moves.
void fill_region_in_pieces(QPainter& painter, const QTransform& device, const RoundedRegion& region,
                           const QColor& color) {
    const QTransform to_logical = device.inverted();
    RegionPieces pieces(painter, to_logical, color);
    const QRectF& o = region.outer;
    const QRectF& in = region.inner;
    const bool hollow = !in.isEmpty();
    const qreal ro = region.outer_radius;
    const qreal ri = hollow ? region.inner_radius : 0.0;
    // Centres of the corner arcs, outer and inner.
    const qreal ox0 = o.left() + ro, ox1 = o.right() - ro, oy0 = o.top() + ro, oy1 = o.bottom() - ro;
    const qreal ix0 = hollow ? in.left() + ri : ox0, ix1 = hollow ? in.right() - ri : ox1;
    const qreal iy0 = hollow ? in.top() + ri : oy0, iy1 = hollow ? in.bottom() - ri : oy1;
    // Pixel lines between the corners: the region is straight from one to the other.
    const int cut_x0 = int(std::ceil(std::max(ox0, ix0) - CUT_SLACK));
    const int cut_x1 = int(std::floor(std::min(ox1, ix1) + CUT_SLACK));
    const int cut_y0 = int(std::ceil(std::max(oy0, iy0) - CUT_SLACK));
    const int cut_y1 = int(std::floor(std::min(oy1, iy1) + CUT_SLACK));
    const bool straight_across = cut_x0 <= cut_x1;
    const bool straight_down = cut_y0 <= cut_y1;
    if (!straight_across || !straight_down) {
        // Both arcs of a side meet inside one pixel (a capsule of odd height): the shape's two ends
        // are filled whole, each in its own pixels, and the straight run between them in rows or
        // columns.
        const QPainterPath whole = rounded_region_path(region);
        const QRect bounds = o.toAlignedRect();
        if (straight_across) {
            pieces.fill_path(whole, QRect(QPoint(bounds.left(), bounds.top()), QPoint(cut_x0 - 1, bounds.bottom())));
            pieces.fill_path(whole, QRect(QPoint(cut_x1, bounds.top()), bounds.bottomRight()));
            pieces.rows(o.top(), hollow ? in.top() : o.bottom(), cut_x0, cut_x1);
            if (hollow) pieces.rows(in.bottom(), o.bottom(), cut_x0, cut_x1);
        } else if (straight_down) {
            pieces.fill_path(whole, QRect(QPoint(bounds.left(), bounds.top()), QPoint(bounds.right(), cut_y0 - 1)));
            pieces.fill_path(whole, QRect(QPoint(bounds.left(), cut_y1), bounds.bottomRight()));
            pieces.columns(o.left(), hollow ? in.left() : o.right(), cut_y0, cut_y1);
            if (hollow) pieces.columns(in.right(), o.right(), cut_y0, cut_y1);
        } else {
            pieces.fill_path(whole, bounds);  // no straight run at all: a round shape
        }
        return;
    }
    pieces.rows(o.top(), hollow ? in.top() : cut_y0, cut_x0, cut_x1);
    pieces.rows(hollow ? in.bottom() : cut_y1, o.bottom(), cut_x0, cut_x1);
    pieces.columns(o.left(), hollow ? in.left() : cut_x0, cut_y0, cut_y1);
    pieces.columns(hollow ? in.right() : cut_x1, o.right(), cut_y0, cut_y1);
    if (!hollow) pieces.fill_rect(cut_x0, cut_y0, cut_x1 - cut_x0, cut_y1 - cut_y0, 1.0);

    // A corner: from the cut across the straight run, round the arcs, to the other cut.
    auto corner = [&](bool left, bool top) {
        const qreal ocx = left ? ox0 : ox1, ocy = top ? oy0 : oy1;
        const qreal icx = left ? ix0 : ix1, icy = top ? iy0 : iy1;
        const qreal out_x = left ? o.left() : o.right(), out_y = top ? o.top() : o.bottom();
        const qreal cut_x = left ? cut_x0 : cut_x1, cut_y = top ? cut_y0 : cut_y1;
        // Qt's angles run counter-clockwise from three o'clock.
        const qreal vertical = top ? 90.0 : 270.0;
        const qreal horizontal = left ? 180.0 : (top ? 0.0 : 360.0);
        const qreal sweep = horizontal - vertical;
        QPainterPath piece;
        piece.moveTo(cut_x, out_y);
        piece.lineTo(ocx, out_y);
        if (ro > 0.0) piece.arcTo(QRectF(ocx - ro, ocy - ro, 2.0 * ro, 2.0 * ro), vertical, sweep);
        piece.lineTo(out_x, cut_y);
        if (hollow) {
            const qreal in_x = left ? in.left() : in.right(), in_y = top ? in.top() : in.bottom();
            piece.lineTo(in_x, cut_y);
            piece.lineTo(in_x, icy);
            if (ri > 0.0) piece.arcTo(QRectF(icx - ri, icy - ri, 2.0 * ri, 2.0 * ri), horizontal, -sweep);
            piece.lineTo(cut_x, in_y);
        } else {
            piece.lineTo(cut_x, cut_y);
        }
        piece.closeSubpath();
        pieces.fill_path(piece);
    };
    corner(true, true);
    corner(false, true);
    corner(true, false);
    corner(false, false);
}

}  // namespace

BorderBand border_band(const QRectF& device_rect, qreal device_radius, qreal device_width) {
    const qreal half_width = device_width / 2.0;
    const QRectF centre = device_rect.adjusted(half_width, half_width, -half_width, -half_width);
    const qreal centre_radius = std::max(device_radius - half_width, 0.0);
    const qreal half = std::max(device_width, 1.0) / 2.0;
    BorderBand band;
    band.region.outer = centre.adjusted(-half, -half, half, half);
    band.region.outer_radius = centre_radius + half;
    band.region.inner = centre.adjusted(half, half, -half, -half);
    band.region.inner_radius = std::max(centre_radius - half, 0.0);
    band.opacity = std::min(device_width, 1.0);
    return band;
}

QPainterPath rounded_region_path(const RoundedRegion& region) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRoundedRect(region.outer, region.outer_radius, region.outer_radius);
    if (!region.inner.isEmpty()) path.addRoundedRect(region.inner, region.inner_radius, region.inner_radius);
    return path;
}

void fill_rounded_rect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (const auto device = plain_device_transform(painter)) {
        fill_region_in_pieces(painter, *device, RoundedRegion{device->mapRect(rect), radius * device->m11(), {}, 0.0},
                              color);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(rect, radius, radius);
    }
    painter.restore();
}

void paint_border_band(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (const auto device = plain_device_transform(painter)) {
        const BorderBand band = border_band(device->mapRect(rect), radius * device->m11(), width * device->m11());
        QColor shade = color;
        shade.setAlphaF(float(color.alphaF() * band.opacity));
        fill_region_in_pieces(painter, *device, band.region, shade);
    } else {
        const qreal half = width / 2.0;
        const qreal centre_radius = std::max(radius - half, 0.0);
        QPen pen(color);
        pen.setWidthF(width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), centre_radius, centre_radius);
    }
    painter.restore();
}

}  // namespace ui::qt
