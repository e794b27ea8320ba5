#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "ui/qt/paint.hpp"
#include "ui/qt/shadow_cache.hpp"

namespace {

using ui::Color;

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(PaintSurface, FillsWithAlphaOverWhatIsBelow) {
    QImage image = blank(40, 40);
    {
        QPainter p(&image);
        ui::qt::paint_surface(p, QRectF(0, 0, 40, 40), Color::rgb8(0, 0, 0, 0.5f), ui::Border{});
    }
    const QColor mid = image.pixelColor(20, 20);
    EXPECT_NEAR(mid.red(), 128, 2);
    EXPECT_EQ(mid.alpha(), 255);
}

TEST(PaintSurface, TransparentSurfaceDrawsNothing) {
    QImage image = blank(20, 20);
    {
        QPainter p(&image);
        ui::qt::paint_surface(p, QRectF(0, 0, 20, 20), ui::TRANSPARENT, ui::Border{ui::TRANSPARENT, 0.0f, 999.0f});
    }
    EXPECT_EQ(image, blank(20, 20));
}

TEST(PaintSurface, CapsuleRadiusIsClampedToHalfTheShorterSide) {
    EXPECT_FLOAT_EQ(ui::qt::clamp_radius(999.0f, QRectF(0, 0, 80, 20)), 10.0f);
    EXPECT_FLOAT_EQ(ui::qt::clamp_radius(12.0f, QRectF(0, 0, 80, 40)), 12.0f);
    QImage image = blank(80, 20);
    {
        QPainter p(&image);
        ui::qt::paint_surface(p, QRectF(0, 0, 80, 20), Color::rgb8(0, 0, 0), ui::Border{ui::TRANSPARENT, 0.0f, 999.0f});
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));      // rounded corner left open
    EXPECT_EQ(image.pixelColor(1, 10).red(), 0);               // the round end reaches the edge mid-height
    EXPECT_EQ(image.pixelColor(40, 0).red(), 0);               // straight top edge
}

TEST(PaintSurface, CapsuleTallerThanOneLineTakesTheCardRadius) {
    EXPECT_FLOAT_EQ(ui::qt::clamp_radius(999.0f, QRectF(0, 0, 300, 48)), 24.0f);  // a field: still a capsule
    EXPECT_FLOAT_EQ(ui::qt::clamp_radius(999.0f, QRectF(0, 0, 300, 120)), 16.0f);  // a titled group
    EXPECT_FLOAT_EQ(ui::qt::clamp_radius(999.0f, QRectF(0, 0, 20, 120)), 10.0f);  // never past half the side
    EXPECT_FLOAT_EQ(ui::qt::clamp_radius(30.0f, QRectF(0, 0, 300, 120)), 30.0f);   // other radii as they are
}

TEST(PaintSurface, FractionalBorderIsDrawnInsideTheRect) {
    QImage image = blank(30, 30);
    {
        QPainter p(&image);
        ui::qt::paint_surface(p, QRectF(0, 0, 30, 30), ui::TRANSPARENT, ui::Border{Color::rgb8(0, 0, 0), 0.6f, 0.0f});
    }
    const QColor edge = image.pixelColor(15, 0);
    EXPECT_LT(edge.red(), 255);  // partly covered by a 0.6 px line
    EXPECT_GT(edge.red(), 0);
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white));
}

TEST(ShadowCache, BlurredOffsetShadowReachesBelowTheSurfaceAndIsReused) {
    ui::qt::ShadowCache cache;
    QImage image = blank(100, 100);
    const ui::Shadow shadow{Color::rgb8(0, 0, 0, 0.5f), {0.0f, 14.0f}, 10.0f};
    {
        QPainter p(&image);
        cache.paint(p, QRectF(20, 20, 60, 40), 22.0f, shadow);
        cache.paint(p, QRectF(20, 20, 60, 40), 22.0f, shadow);
    }
    EXPECT_EQ(cache.size(), 1u);
    const int below = image.pixelColor(50, 66).red();       // 6 px under the surface, inside the offset shadow
    const int fading = image.pixelColor(50, 80).red();      // near the blurred edge
    EXPECT_LT(below, 200);
    EXPECT_GT(fading, below);
    EXPECT_EQ(image.pixelColor(50, 95).red(), 255);         // beyond the blur
    EXPECT_EQ(image.pixelColor(2, 50).red(), 255);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

TEST(ShadowCache, InvisibleShadowPaintsNothing) {
    ui::qt::ShadowCache cache;
    QImage image = blank(40, 40);
    {
        QPainter p(&image);
        cache.paint(p, QRectF(5, 5, 30, 30), 4.0f, ui::Shadow{});
    }
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(image, blank(40, 40));
}

TEST(Checkbox, CheckedBoxDrawsItsMark) {
    QImage image = blank(20, 20);
    ui::CheckboxAppearance look{Color::rgb8(0, 0, 255), Color::rgb8(255, 0, 0), ui::Border{}, Color::rgb8(0, 0, 0)};
    {
        QPainter p(&image);
        ui::qt::paint_checkbox_box(p, QRectF(0, 0, 20, 20), look, true);
    }
    bool red = false;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) {
            red = red || image.pixelColor(x, y).red() > 200;
        }
    }
    EXPECT_TRUE(red);
}

}  // namespace
