/*
 * Builds the UI fonts and lays text out with QTextLayout in line boxes of a fixed height. `set`
 * only records its input and drops stale results; the work is done by `shape`, which reuses the
 * layout and breaks its lines again when the width differs. Measuring and drawing share that one
 * layout, so its lines belong to whichever width came last, and `draw` first returns to the width
 * `measure` was given.
 */
#include "ui/qt/text_shape.hpp"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "ui/layout.hpp"

namespace ui::qt {
namespace {

// Wider than any window; stands for "no limit" where QTextLayout needs a number.
constexpr qreal NO_WRAP_WIDTH = 1.0e6;

}  // namespace

QStringList ui_font_families(const QString& chinese) {
    QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"), QStringLiteral("Helvetica Neue"),
                         chinese, QStringLiteral("PingFang SC"), QStringLiteral("Microsoft YaHei"),
                         QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    // An empty `chinese` is dropped, and one that repeats a listed family keeps just the earlier
    // place.
    families.removeAll(QString());
    families.removeDuplicates();
    return families;
}

QFont make_font(Font font, float pixel_size) {
    QFont f;
    if (font == Font::Monospace) {
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                       QStringLiteral("PingFang SC"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                       QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
    } else {
        f.setFamilies(ui_font_families());
        f.setStyleHint(QFont::SansSerif);
    }
    // QFont needs a pixel size above zero, and it is whole here: 13.6 becomes 14, 0.2 becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(pixel_size))));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void TextShape::set(const QString& text, const QFont& font, float line_height_px, Wrapping wrapping) {
    if (layout_ && text == text_ && font == font_ && line_height_px == line_height_ && wrapping == wrapping_) {
        return;
    }
    text_ = text;
    font_ = font;
    line_height_ = line_height_px;
    wrapping_ = wrapping;
    layout_.reset();
    shaped_width_.reset();
    min_width_.reset();
}

void TextShape::shape(float max_width) {
    if (layout_ && shaped_width_ && *shaped_width_ == max_width) {
        return;
    }
    if (!layout_) {
        // Kept across widths: lines are broken again, glyphs shaped once.
        layout_ = std::make_unique<QTextLayout>(text_, font_);
        QTextOption option;
        // Breaks inside a word only when the word alone is wider than the line.
        option.setWrapMode(wrapping_ == Wrapping::Word ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
    }
    const qreal width = std::isinf(max_width) || wrapping_ == Wrapping::None ? NO_WRAP_WIDTH : qreal(std::max(max_width, 0.0f));
    float widest = 0.0f;
    int lines = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        const qreal glyphs = line.ascent() + line.descent();
        line.setPosition(QPointF(0.0, lines * qreal(line_height_) + (qreal(line_height_) - glyphs) / 2.0));
        widest = std::max(widest, float(line.naturalTextWidth()));
        ++lines;
    }
    layout_->endLayout();
    shaped_width_ = max_width;
    // Rounded up so that the text still fits when given back its own width; the height is at least
    // one line.
    needed_ = Size{std::ceil(widest), float(std::max(lines, 1)) * line_height_};
}

Size TextShape::measure(float max_width) {
    measured_width_ = max_width;
    shape(max_width);
    return needed_;
}

float TextShape::min_width() {
    measure_words();
    return *min_width_;
}

float TextShape::one_line_width() {
    measure_words();
    return one_line_width_;
}

void TextShape::measure_words() {
    if (min_width_) {
        return;
    }
    // `widest_word` reads positions from these lines, so shaping comes first; it replaces the
    // lines made for `measure`.
    shape(UNBOUNDED);
    one_line_width_ = needed_.width;
    min_width_ = wrapping_ == Wrapping::None ? one_line_width_ : widest_word();
}

float TextShape::widest_word() const {
    float widest = 0.0f;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text_);
    qsizetype start = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        qsizetype end = at;
        // Trailing spaces do not count: "ab cde" may break at 3 and 6, and is measured as "ab" and
        // "cde".
        while (end > start && text_.at(end - 1).isSpace()) {
            --end;
        }
        if (end > start) {
            const QTextLine line = layout_->lineForTextPosition(int(start));
            if (line.isValid()) {
                // In right-to-left text the end lies left of the start, hence the absolute value.
                widest = std::max(widest, float(std::abs(line.cursorToX(int(end)) - line.cursorToX(int(start)))));
            }
        }
        start = at;
    }
    return std::ceil(widest);
}

int TextShape::line_count() const { return layout_ ? layout_->lineCount() : 0; }

void TextShape::draw(QPainter& painter, const QRectF& box, Alignment align_x, Alignment align_y) {
    // `min_width` or `one_line_width` may have left the lines unbounded since the last `measure`.
    if (!layout_ || !shaped_width_ || *shaped_width_ != measured_width_) {
        shape(measured_width_);
    }
    const qreal top = box.top() + layout::align_offset(align_y, float(box.height()), needed_.height);
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        const qreal left = box.left() + layout::align_offset(align_x, float(box.width()), float(line.naturalTextWidth()));
        // Each line already carries its own y from `shape`, so they share one `top`.
        line.draw(&painter, QPointF(left, top));
    }
}

}  // namespace ui::qt
