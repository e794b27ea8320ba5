/*
 * Plain float value types for positions, sizes and per-side padding, usable in constant
 * expressions, with padding that can give way when space runs short.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace ui {

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Vector {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const Vector&, const Vector&) = default;
};

// Space inside an element's edges, per side.
struct Padding {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;

    constexpr Padding() = default;
    // Not explicit, so a single number converts to equal padding on all four sides.
    constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}
    constexpr Padding(float vertical, float horizontal)
        : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
    constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}

    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }

    // The padding shrunk so that `inner` still fits into `outer`.
    constexpr Padding fit(Size inner, Size outer) const {
        // Clamped at zero, so content larger than `outer` ends up with no padding instead of
        // negative padding.
        const float free_w = std::max(outer.width - inner.width, 0.0f);
        const float free_h = std::max(outer.height - inner.height, 0.0f);
        // Top and left get at most half the free space, then bottom and right take up to the rest.
        // With 8 free, a top of 2 and a bottom of 10 become 2 and 6.
        const float t = std::min(top, free_h / 2.0f);
        const float l = std::min(left, free_w / 2.0f);
        return Padding{t, std::min(right, free_w - l), std::min(bottom, free_h - t), l};
    }

    friend constexpr bool operator==(const Padding&, const Padding&) = default;
};

enum class Alignment : std::uint8_t { Start, Center, End };

}  // namespace ui
