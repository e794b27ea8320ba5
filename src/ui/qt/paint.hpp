#pragma once

#include <QColor>
#include <QRectF>

#include "ui/appearance.hpp"

class QPainter;

// Painting of appearance records, free of widgets so tests can run them on an image.

namespace ui::qt {

QColor to_qcolor(const Color& c);

// A radius of 999 (or any too large one) becomes half the shorter side: a capsule. A capsule
// taller than one line of controls takes the card radius instead, so it never looks like an oval.
float clamp_radius(float radius, const QRectF& rect);

// Background and border of a surface; a transparent surface draws nothing. The border is drawn
// inside `rect` at its fractional width.
void paint_surface(QPainter& painter, const QRectF& rect, const Color& background, const Border& border);

// The box and check mark of a checkbox.
void paint_checkbox_box(QPainter& painter, const QRectF& box, const CheckboxAppearance& look, bool checked);

// The ring around a control that has the keyboard focus: the accent colour, 2 px, inside `rect`.
void paint_focus_ring(QPainter& painter, const QRectF& rect, float radius);

// Distance from the rounded box (negative inside); the shape shadows are cut from.
float rounded_box_distance(float px, float py, float half_w, float half_h, float radius);

}  // namespace ui::qt
