#include "ui/qt/shadow_cache.hpp"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ui/qt/paint.hpp"
#include "ui/qt/rounded_region.hpp"

namespace ui::qt {
namespace {

int quantise(float v) { return int(std::lround(v * 16.0f)); }

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

std::size_t ShadowCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::size_t(k.width) * 1000003u;
    for (unsigned v : {unsigned(k.height), unsigned(k.radius_q), unsigned(k.blur_q), unsigned(k.dpr_q), k.rgba}) {
        h = (h ^ v) * 0x100000001b3ull;
    }
    return h;
}

ShadowCache::ShadowCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

void ShadowCache::clear() {
    images_.clear();
    order_.clear();
    bytes_ = 0;
}

void ShadowCache::paint(QPainter& painter, const QRectF& surface, float radius, const Shadow& shadow) {
    if (!shadow.is_visible() || surface.width() < 1.0 || surface.height() < 1.0) {
        return;
    }
    const float r = clamp_radius(radius, surface);
    const float blur = std::max(shadow.blur, 0.0f);
    const float dpr = float(painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0);
    const QColor c = to_qcolor(shadow.color);
    const Key key{int(std::lround(surface.width())), int(std::lround(surface.height())), quantise(r), quantise(blur),
                  quantise(dpr), unsigned(c.rgba())};
    const QImage& image = image_for(key, r, blur, shadow.color, dpr);
    const QRectF target = surface.translated(shadow.offset.x, shadow.offset.y).adjusted(-blur, -blur, blur, blur);
    const QTransform device = painter.deviceTransform();
    const QPointF corner = device.map(target.topLeft());
    const bool pixel_for_pixel = device.type() <= QTransform::TxTranslate && corner == corner.toPoint() &&
                                 target.size() == QSizeF(image.size());
    if (!pixel_for_pixel) {
        painter.drawImage(target, image);
        return;
    }
    // A tall image blitted whole is handed to Qt's thread pool; in bands it is not.
    for (int row = 0; row < image.height(); row += ROWS_PER_FILL) {
        const int rows = std::min(ROWS_PER_FILL, image.height() - row);
        painter.drawImage(target.topLeft() + QPointF(0, row), image, QRectF(0, row, image.width(), rows));
    }
}

// The shadow is a rounded box whose edge fades over `blur` on both sides: opaque well inside,
// half at the edge, clear `blur` outside it.
QImage shadow_image(int width, int height, float radius, float blur, const Color& color, float dpr) {
    const float w = float(width);
    const float h = float(height);
    const int pw = std::max(1, int(std::ceil((w + 2 * blur) * dpr)));
    const int ph = std::max(1, int(std::ceil((h + 2 * blur) * dpr)));
    QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
    const QColor base = to_qcolor(color);
    // A row at least half the box's width inside its top and bottom edges is nearer the sides
    // than the ends at every pixel, so `rounded_box_distance` gives the same values along it as
    // along any other such row: the first is worked out, the others are copies.
    // The distance reads |px| and |py| only, so a pixel mirroring an already worked-out one at
    // the same |px| and |py| (always at ratio 1) takes its value.
    auto y_of = [&](int y) { return (float(y) + 0.5f) / dpr - blur - h / 2.0f; };
    std::vector<float> xs(std::size_t(pw), 0.0f);
    std::vector<float> qxs(std::size_t(pw), 0.0f);
    std::vector<bool> mirrored(std::size_t(pw), false);
    for (int x = 0; x < pw; ++x) {
        xs[std::size_t(x)] = (float(x) + 0.5f) / dpr - blur - w / 2.0f;
        qxs[std::size_t(x)] = std::abs(xs[std::size_t(x)]) - w / 2.0f + radius;
        const int mirror = pw - 1 - x;
        mirrored[std::size_t(x)] = mirror < x && std::abs(xs[std::size_t(mirror)]) == std::abs(xs[std::size_t(x)]);
    }
    const QRgb* side_row = nullptr;
    for (int y = 0; y < ph; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float py = y_of(y);
        const float qy = std::abs(py) - h / 2.0f + radius;
        const bool between_ends = qy <= -w / 2.0f;
        if (between_ends && side_row != nullptr) {
            std::copy(side_row, side_row + pw, line);
            continue;
        }
        if (const int mirror = ph - 1 - y; mirror < y && std::abs(y_of(mirror)) == std::abs(py)) {
            const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(mirror));
            std::copy(source, source + pw, line);
            continue;
        }
        if (between_ends) side_row = line;
        // Between the corners, where the pixel is no farther past the straight sides than past
        // the row's edge, the distance is the row's alone (`rounded_box_distance` gives exactly
        // qy - radius there): one pixel is worked out, the others take its value.
        std::optional<QRgb> straight;
        for (int x = 0; x < pw; ++x) {
            const float px = xs[std::size_t(x)];
            const float qx = qxs[std::size_t(x)];
            const bool between_corners = qx <= 0.0f && qx <= qy;
            if (between_corners && straight) {
                line[x] = *straight;
                continue;
            }
            if (mirrored[std::size_t(x)]) {
                line[x] = line[pw - 1 - x];
                continue;
            }
            const float d = rounded_box_distance(px, py, w / 2.0f, h / 2.0f, radius);
            const float coverage = blur > 0.0f ? 1.0f - smoothstep(-blur, blur, d) : (d <= 0.0f ? 1.0f : 0.0f);
            const float a = float(base.alphaF()) * coverage;
            line[x] = qPremultiply(qRgba(base.red(), base.green(), base.blue(), int(std::lround(a * 255.0f))));
            if (between_corners) straight = line[x];
        }
    }
    return image;
}

const QImage& ShadowCache::image_for(const Key& key, float radius, float blur, const Color& color, float dpr) {
    if (auto it = images_.find(key); it != images_.end()) {
        order_.splice(order_.begin(), order_, it->second.order);
        return it->second.image;
    }
    QImage image = shadow_image(key.width, key.height, radius, blur, color, dpr);
    const std::size_t bytes = std::size_t(image.sizeInBytes());
    while (!order_.empty() && bytes_ + bytes > budget_) {
        auto last = images_.find(order_.back());
        bytes_ -= std::size_t(last->second.image.sizeInBytes());
        images_.erase(last);
        order_.pop_back();
    }
    order_.push_front(key);
    bytes_ += bytes;
    return images_.emplace(key, Entry{std::move(image), order_.begin()}).first->second.image;
}

}  // namespace ui::qt
