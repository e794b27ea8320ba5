#pragma once

#include <QImage>
#include <QRectF>

#include <cstddef>
#include <list>
#include <unordered_map>

#include "ui/appearance.hpp"

class QPainter;

namespace ui::qt {

// The shadow image of a `width` × `height` rounded box: `blur` wider on every side, at pixel
// ratio `dpr`, in `color` fading out over `blur` on both sides of the box's edge.
QImage shadow_image(int width, int height, float radius, float blur, const Color& color, float dpr);

// Blurred shadow images keyed by surface size, radius, blur, colour and pixel ratio, so moving
// or repainting a surface does not recompute its shadow. Least recently used images are dropped
// beyond a byte budget; `clear` drops everything (on a theme change).
class ShadowCache {
public:
    explicit ShadowCache(std::size_t budget_bytes = 48u << 20);

    // Paints the shadow of a surface occupying `surface` (in painter coordinates).
    void paint(QPainter& painter, const QRectF& surface, float radius, const Shadow& shadow);
    void clear();
    std::size_t size() const { return images_.size(); }

private:
    struct Key {
        int width, height, radius_q, blur_q, dpr_q;
        unsigned rgba;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        QImage image;
        std::list<Key>::iterator order;
    };

    const QImage& image_for(const Key& key, float radius, float blur, const Color& color, float dpr);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Key> order_;  // most recent first
    std::unordered_map<Key, Entry, KeyHash> images_;
};

}  // namespace ui::qt
