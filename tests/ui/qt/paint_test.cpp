/*
 * Checks the painting helpers by drawing into small in-memory images and reading pixels back.
 * Expected values come from simple arithmetic, from the same shape drawn in one piece or by Qt's
 * own calls, or from a slower calculation made pixel by pixel. A painter is ended, by its scope or
 * by end(), before its image is read. Only the scroll bar test creates a widget, so it alone sets
 * up the Qt application first.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/qt/rounded_region.hpp"
#include "ui/qt/scroll_bar.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/paint.hpp"
#include "ui/qt/shadow_cache.hpp"

namespace {

using ui::Color;

// Opaque white in a premultiplied format, so black ink shows as a drop in the red channel. Tests
// also compare against a second blank image to prove that nothing was drawn.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(PaintSurface, FillsWithAlphaOverWhatIsBelow) {
    QImage image = blank(40, 40);
    {
        // The inner scope destroys the painter, which ends painting, before the pixels are read
        // below; the other tests use the same pattern.
        QPainter p(&image);
        ui::qt::paint_surface(p, QRectF(0, 0, 40, 40), Color::rgb8(0, 0, 0, 0.5f), ui::Border{});
    }
    const QColor mid = image.pixelColor(20, 20);
    // Half-opaque black over white leaves 255 × 0.5 = 127.5, hence 128 with room for rounding. The
    // alpha stays 255 because the ground was already opaque.
    EXPECT_NEAR(mid.red(), 128, 2);
    EXPECT_EQ(mid.alpha(), 255);
}

TEST(PaintSurface, TransparentSurfaceDrawsNothing) {
    QImage image = blank(20, 20);
    {
        QPainter p(&image);
        // The oversized radius is deliberate: even with a capsule shape, a transparent fill and a
        // zero-width border must leave each pixel as it was.
        ui::qt::paint_surface(p, QRectF(0, 0, 20, 20), ui::TRANSPARENT, ui::Border{ui::TRANSPARENT, 0.0f, 999.0f});
    }
    EXPECT_EQ(image, blank(20, 20));
}

TEST(PaintSurface, CapsuleRadiusIsClampedToHalfTheShorterSide) {
    // The shorter side is 20, so 999 comes down to 20 / 2 = 10. In the next line half the shorter
    // side is 20, and a radius of 12 already fits.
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
    // Height decides for the 999 radius: at 48 the result is 48 / 2 = 24, but at 120 it is the
    // fixed 16 and not 60. On the 20 px wide box half the side is 10, which is below 16 and wins.
    // A plain radius of 30 at the same height of 120 is not reduced.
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
    // Plain coverage would give about 255 × (1 - 0.6) = 102. The test only asks for a value
    // strictly between black and white, so it does not fix how the thin line is blended.
    EXPECT_LT(edge.red(), 255);  // partly covered by a 0.6 px line
    EXPECT_GT(edge.red(), 0);
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white));
}

// Walks the size of the first image and reads the second at the same places, so both must have
// equal dimensions. Returning the worst single channel, alpha included, keeps one bad pixel from
// being averaged away.
int largest_channel_difference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The pieces a surface is filled in add up to the whole shape filled at once: no gap, no pixel
// drawn twice, the arcs where they belong, at any place, radius, width and pixel ratio. Arcs
// flattened apart from the whole may shift the odd edge pixel by a few levels; a gap or a pixel
// drawn twice is off by tens.
TEST(RoundedRegion, PiecesAddUpToTheWholeShape) {
    struct Case {
        QRectF rect;
        // The radius and width are in the same logical units as the rect; scale is the device
        // pixel ratio applied to all three.
        qreal radius, width, scale;
    };
    // The set mixes square corners, capsules whose radius is half the shorter side (120x40 with
    // 20), a circle (13x13 with 6.5), fractional positions and fractional ratios. In the last case
    // a 6 px border on a 12 px square meets in the middle, so the band has no hole.
    const Case cases[] = {
        {{10, 10, 300, 121}, 16, 0.7, 1},  {{10.4, 9.6, 250.3, 90.7}, 16, 0.6, 1}, {{5, 5, 120, 40}, 20, 0.8, 1},
        {{5, 5, 120, 41}, 20.5, 0.8, 1},  {{6, 6, 200, 300}, 0, 0.7, 1},         {{6, 6, 200, 150}, 3, 1.0, 1},
        {{8, 8, 160, 60}, 12, 2.0, 1},     {{8.5, 8.25, 90, 70}, 24, 1.5, 1},     {{4, 4, 140, 110}, 16, 0.7, 2},
        {{4, 4, 100, 80}, 10, 0.8, 1.5},   {{4, 4, 60, 300}, 8, 0.7, 1.25},       {{3, 3, 30, 12}, 6, 0.7, 1},
        {{2, 2, 80, 33}, 16.5, 0.7, 1},    {{2, 2, 33, 80}, 16.5, 1.0, 1},       {{2.5, 2, 13, 13}, 6.5, 0.7, 1},
        {{2, 2, 81, 19}, 9.5, 0.7, 2},     {{2, 2, 81, 19}, 9.5, 0.7, 1.25},    {{3, 3, 90, 27}, 13.5, 1.0, 1.5},
        {{2, 2, 12, 12}, 0, 6.0, 1},
    };
    // The colour has to be translucent for overlaps to show. With alpha 90 over white, red falls
    // from 255 to about 172 when painted once and to about 118 when painted twice; with an opaque
    // colour both would look alike.
    const QColor color(20, 30, 200, 90);
    for (const Case& c : cases) {
        // Leaves 4 logical pixels beyond the right and bottom edges, then scales and rounds up.
        // For the rect at 4 with width 140 and ratio 2 this is (144 + 4) × 2 = 296 pixels.
        const int w = int(std::ceil((c.rect.right() + 4) * c.scale));
        const int h = int(std::ceil((c.rect.bottom() + 4) * c.scale));
        const QTransform device = QTransform::fromScale(c.scale, c.scale);
        // Gives each drawing its own blank image of the same size with antialiasing on, so that
        // the pairs can be compared directly. The painter is ended by hand because the image is
        // returned while the painter is still in scope.
        auto draw = [&](auto&& paint) {
            QImage image = blank(w, h);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            paint(p);
            p.end();
            return image;
        };
        // The function under test gets logical coordinates and a scaled painter, as a widget would
        // draw on a dense screen.
        const QImage border = draw([&](QPainter& p) {
            p.scale(c.scale, c.scale);
            ui::qt::paint_border_band(p, c.rect, c.radius, c.width, color);
        });
        // The reference maps the shape to device pixels itself and leaves the painter unscaled. It
        // takes the region from border_band() and fills it as one path, so the comparison covers
        // the splitting into pieces and not the choice of the band.
        const QImage whole_border = draw([&](QPainter& p) {
            const ui::qt::BorderBand band = ui::qt::border_band(device.mapRect(c.rect), c.radius * c.scale, c.width * c.scale);
            QColor shade = color;
            // The band carries its own opacity, which must be multiplied into the colour's alpha
            // here, or thin borders would come out darker in the reference than in the painted
            // version.
            shade.setAlphaF(color.alphaF() * band.opacity);
            p.fillPath(ui::qt::rounded_region_path(band.region), shade);
        });
        const QImage fill = draw([&](QPainter& p) {
            p.scale(c.scale, c.scale);
            ui::qt::fill_rounded_rect(p, c.rect, c.radius, color);
        });
        // This reference does not use the project's path code at all: Qt draws the rounded rect in
        // device pixels, without a pen so that no outline widens it.
        const QImage whole_fill = draw([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(device.mapRect(c.rect), c.radius * c.scale, c.radius * c.scale);
        });
        const std::string which = std::to_string(c.rect.x()) + "," + std::to_string(c.rect.y()) + " " +
                                  std::to_string(c.rect.width()) + "x" + std::to_string(c.rect.height()) + " radius " +
                                  std::to_string(c.radius) + " width " + std::to_string(c.width) + " scale " +
                                  std::to_string(c.scale);
        // A limit of 6 allows for slightly different flattening of the arcs, yet lies far below
        // the 54 levels or so that a doubled pixel differs by in red.
        EXPECT_LE(largest_channel_difference(border, whole_border), 6) << "border " << which;
        EXPECT_LE(largest_channel_difference(fill, whole_fill), 6) << "fill " << which;
        // Two empty images would also match each other, so this makes sure that a border was
        // drawn.
        EXPECT_NE(border, blank(w, h)) << which;
    }
}

// A hairline keeps the look of Qt's own stroke: one pixel wide, its opacity scaled by the width.
TEST(RoundedRegion, HairlineLooksLikeQtsStroke) {
    for (const qreal width : {0.6, 0.7, 1.0, 2.0}) {
        QImage ours = blank(200, 100);
        QImage qts = blank(200, 100);
        const QRectF rect(10, 10, 180, 80);
        const QColor color(0, 0, 0, 120);
        {
            QPainter p(&ours);
            p.setRenderHint(QPainter::Antialiasing, true);
            ui::qt::paint_border_band(p, rect, 16, width, color);
        }
        {
            QPainter p(&qts);
            p.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(color);
            pen.setWidthF(width);
            p.setPen(pen);
            // A pen stroke is centred on its path, so the path moves in by half the width to put
            // the outer edge on the rect. At width 2 the inset is 1 and the radius becomes 15.
            const qreal half = width / 2;
            p.drawRoundedRect(rect.adjusted(half, half, -half, -half), 16 - half, 16 - half);
        }
        // The points step across each straight edge: on the top edge, row 9 lies outside, row 10
        // is the first inside and row 11 the next. As the rect ends at 190 and 90, pixels 189 and
        // 89 are the last ones inside on the right and bottom.
        for (const QPoint at : {QPoint(100, 9), QPoint(100, 10), QPoint(100, 11), QPoint(9, 50), QPoint(10, 50),
                                QPoint(11, 50), QPoint(100, 89), QPoint(100, 90), QPoint(189, 50), QPoint(190, 50)}) {
            EXPECT_NEAR(ours.pixelColor(at).red(), qts.pixelColor(at).red(), 1) << "width " << width << " at " << at.x() << "," << at.y();
        }
        // Corners are filled arcs where Qt steps a line (which puts less ink on a slant), so pixels
        // differ there, but each corner carries about the same ink.
        auto ink = [](const QImage& image, const QRect& box) {
            double sum = 0.0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) sum += 255 - image.pixelColor(x, y).red();
            }
            return sum;
        };
        // Each 20x20 box starts 2 px outside a corner or ends just past it, so it takes in the
        // whole arc of radius 16 and the spill of antialiasing around it.
        for (const QRect box : {QRect(8, 8, 20, 20), QRect(172, 8, 20, 20), QRect(8, 72, 20, 20), QRect(172, 72, 20, 20)}) {
            EXPECT_NEAR(ink(ours, box), ink(qts, box), 0.25 * ink(qts, box)) << "width " << width << " corner " << box.x() << "," << box.y();
        }
    }
}

TEST(ShadowCache, BlurredOffsetShadowReachesBelowTheSurfaceAndIsReused) {
    ui::qt::ShadowCache cache;
    QImage image = blank(100, 100);
    // The surface spans y 20 to 60. Shifted down by 14 the shadow's box spans 34 to 74, and the
    // blur of 10 carries its fade on to about 84. The samples at 66, 80 and 95 thus fall inside
    // the box, in the fade and past it.
    const ui::Shadow shadow{Color::rgb8(0, 0, 0, 0.5f), {0.0f, 14.0f}, 10.0f};
    {
        QPainter p(&image);
        cache.paint(p, QRectF(20, 20, 60, 40), 22.0f, shadow);
        // The same size, radius and shadow again must find the stored image, so the count below
        // stays at 1. Both calls do paint, so the pixels read afterwards hold two layers of
        // shadow.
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

// The image shares one value along each row between the corners; every pixel must still be the
// fade of its own distance to the box, as working each one out gives.
TEST(ShadowCache, ShadowImageIsTheFadeOfEachPixelsDistance) {
    struct Case {
        int width, height;
        float radius, blur, dpr;
    };
    // The sizes include long runs between corners in both directions, boxes that are nearly all
    // corner, fractional ratios and one hard-edged case with no blur.
    const Case cases[] = {{1270, 48, 20.0f, 20.0f, 1.0f}, {248, 849, 18.0f, 20.0f, 1.0f}, {60, 40, 22.0f, 10.0f, 1.0f},
                          {30, 30, 15.0f, 8.0f, 2.0f},    {90, 33, 12.0f, 24.0f, 1.5f},  {50, 20, 0.0f, 0.0f, 1.0f},
                          {7, 300, 3.5f, 12.0f, 1.25f}};
    const Color color = Color::rgb8(10, 20, 30, 0.4f);
    for (const Case& c : cases) {
        const QImage image = ui::qt::shadow_image(c.width, c.height, c.radius, c.blur, color, c.dpr);
        const QColor base = ui::qt::to_qcolor(color);
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Turns a pixel row into a logical distance from the box's centre: take the pixel's
            // middle, undo the ratio, drop the blur margin, then subtract half the height. Across
            // a 60 px wide box with blur 10, column 0 gives 0.5 - 10 - 30 = -39.5, which is 9.5
            // outside the left edge.
            const float py = (float(y) + 0.5f) / c.dpr - c.blur - float(c.height) / 2.0f;
            for (int x = 0; x < image.width(); ++x) {
                const float px = (float(x) + 0.5f) / c.dpr - c.blur - float(c.width) / 2.0f;
                const float d = ui::qt::rounded_box_distance(px, py, float(c.width) / 2.0f, float(c.height) / 2.0f, c.radius);
                // Without blur the edge is hard, and the formula below would divide by zero, so
                // this value stands.
                float coverage = d <= 0.0f ? 1.0f : 0.0f;
                if (c.blur > 0.0f) {
                    const float t = std::clamp((d + c.blur) / (2.0f * c.blur), 0.0f, 1.0f);
                    // A smooth step from full to none over twice the blur, centred on the edge: at
                    // a distance of -blur the coverage is 1, on the edge t is 0.5 and the coverage
                    // 0.5, and at +blur it is 0.
                    coverage = 1.0f - t * t * (3.0f - 2.0f * t);
                }
                const int alpha = int(std::lround(float(base.alphaF()) * coverage * 255.0f));
                // Compared exactly, in premultiplied form. Mismatches are counted rather than
                // reported one by one, so a broken case gives a single failure and not thousands.
                differing += image.pixel(x, y) != qPremultiply(qRgba(base.red(), base.green(), base.blue(), alpha));
            }
        }
        EXPECT_EQ(differing, 0) << c.width << "x" << c.height << " radius " << c.radius << " blur " << c.blur << " dpr " << c.dpr;
    }
}

TEST(ShadowCache, InvisibleShadowPaintsNothing) {
    ui::qt::ShadowCache cache;
    QImage image = blank(40, 40);
    {
        QPainter p(&image);
        // A default shadow must not take a place in the cache either, which the size check below
        // confirms.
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
            // One strongly red pixel is enough, so the test does not depend on the mark's exact
            // shape or place.
            red = red || image.pixelColor(x, y).red() > 200;
        }
    }
    EXPECT_TRUE(red);
}

}  // namespace

namespace {

// Grows a rect over the pixels with some alpha. It starts as a null rect, which a union ignores,
// so a fully transparent image gives back a null rect. The right and bottom edges are inclusive,
// as usual for QRect.
QRect painted_bounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}  // namespace

// The handle is painted here, its place left to the style: it must land where the style hit-tests
// it, inset in the groove, running from the top at the first value to the bottom at the last.
TEST(ScrollBar, HandleIsPaintedInsetWhereTheStylePlacesIt) {
    // A widget cannot be created without a QApplication, and this test does not use the fixture
    // that provides one.
    ui::qt::ensure_application(ui::qt::WindowSettings{});
    ui::qt::ScrollBar bar(Qt::Vertical, nullptr);
    bar.set_widths(10.0f, 6.0f);
    bar.setRange(0, 1000);
    bar.setPageStep(400);
    bar.resize(10, 400);
    // Moves the bar and paints it onto a transparent image. Leaving DrawWindowBackground out of
    // the render flags keeps the widget's background off the image, so the bounds are those of
    // what the bar itself draws.
    auto handle_at = [&](int value) {
        bar.setValue(value);
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return painted_bounds(image);
    };
    const QRect first = handle_at(0);
    const QRect last = handle_at(1000);
    const QRect middle = handle_at(500);
    // A 6 px handle centred in a 10 px groove leaves (10 - 6) / 2 = 2 on either side. The same
    // inset applies at the ends: the top is at 2 and the last painted row is 400 - 1 - 2 = 397.
    EXPECT_EQ(first.left(), 2);
    EXPECT_EQ(first.width(), 6);
    EXPECT_EQ(first.top(), 2);
    EXPECT_EQ(last.bottom(), 397);
    EXPECT_EQ(last.height(), first.height());
    EXPECT_GT(middle.top(), first.top());
    EXPECT_LT(middle.bottom(), last.bottom());
    // The full length is the range of 1000 plus one page of 400. The handle's share is 400 × 400 /
    // 1400 = 114 in whole numbers, less the 2 px inset at both ends, which gives 110.
    EXPECT_NEAR(first.height(), 400 * 400 / 1400 - 4, 2);  // the page's share of the groove
}
