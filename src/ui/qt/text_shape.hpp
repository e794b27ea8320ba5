#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <memory>
#include <optional>

#include "ui/element.hpp"

class QPainter;

namespace ui::qt {

// The families of the UI font, in the order glyphs are looked for: Latin fonts first (so Latin
// letters, "…" and ASCII punctuation sit on a Latin baseline), then `chinese` ("PingFang SC")
// and installed Chinese fonts for what the Latin ones lack.
QStringList ui_font_families(const QString& chinese = QStringLiteral("PingFang SC"));

// The font for a family kind at an exact pixel size: the UI families above, or monospace fonts
// with the same Chinese fallbacks.
QFont make_font(Font font, float pixel_size);

// A shaped text with an exact line height: every line box is `size * line_height` high and the
// glyphs sit centred in it. Shaping is redone only when the text, font or wrap width changes.
class TextShape {
public:
    void set(const QString& text, const QFont& font, float line_height_px, Wrapping wrapping);

    // The room the text needs when lines may be at most `max_width` wide (may be infinite).
    Size measure(float max_width);
    // The narrowest the text can be without breaking inside a word: its longest word (between
    // two places a line may break: spaces, CJK characters), or its whole width when it does not wrap.
    float min_width();
    // The width of the text on one line (its hard line breaks kept).
    float one_line_width();

    // Draws the text shaped for `max_width` into `box` with the given alignment.
    void draw(QPainter& painter, const QRectF& box, Alignment align_x, Alignment align_y);

    int line_count() const;
    float line_height() const { return line_height_; }

private:
    void shape(float max_width);
    void measure_words();  // both widths above, from the text shaped on unbounded lines
    float widest_word() const;

    QString text_;
    QFont font_;
    float line_height_ = 0.0f;
    Wrapping wrapping_ = Wrapping::Word;
    std::unique_ptr<QTextLayout> layout_;
    std::optional<float> shaped_width_;
    float measured_width_ = UNBOUNDED;  // the width last asked for by `measure`
    std::optional<float> min_width_;
    float one_line_width_ = 0.0f;
    Size needed_;
};

}  // namespace ui::qt
