/*
 * Turns limits, lengths and measuring callbacks into sizes and child positions. Rows, columns and
 * containers narrow the incoming limits by their own lengths, take off the padding, ask their
 * children for sizes within what remains, then resolve their own size and add the padding back.
 * Sizing has to finish before placing, because alignment across a line depends on its final height
 * or width. Nothing is kept between calls; rows and columns hand back child positions through the
 * caller's `placed` list.
 */
#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace ui::layout {
namespace {

float main_of(Axis axis, Size s) { return axis == Axis::Horizontal ? s.width : s.height; }
float cross_of(Axis axis, Size s) { return axis == Axis::Horizontal ? s.height : s.width; }
// The inverse of main_of and cross_of: for a vertical axis, main 30 and cross 50 give a size 50
// wide and 30 high.
Size pack(Axis axis, float main, float cross) {
    return axis == Axis::Horizontal ? Size{main, cross} : Size{cross, main};
}
Length main_length(Axis axis, Length w, Length h) { return axis == Axis::Horizontal ? w : h; }
Length cross_length(Axis axis, Length w, Length h) { return axis == Axis::Horizontal ? h : w; }

}  // namespace

Limits Limits::width(Length l) const {
    Limits out = *this;
    if (l.kind == Length::Kind::Fixed) {
        // The minimum is applied last, so it wins over both the maximum and the requested value.
        // Fixed(300) within 0 to 200 pins both bounds to 200. Other kinds leave the limits as they
        // are.
        const float w = std::max(std::min(l.value, max.width), min.width);
        out.min.width = w;
        out.max.width = w;
    }
    return out;
}

Limits Limits::height(Length l) const {
    Limits out = *this;
    if (l.kind == Length::Kind::Fixed) {
        const float h = std::max(std::min(l.value, max.height), min.height);
        out.min.height = h;
        out.max.height = h;
    }
    return out;
}

Limits Limits::max_width(float px) const {
    Limits out = *this;
    // The cap cannot push the maximum below the minimum, which keeps the bounds in order; a width
    // already pinned by a fixed length is therefore not reduced here.
    out.max.width = std::max(std::min(max.width, px), min.width);
    return out;
}

Limits Limits::max_height(float px) const {
    Limits out = *this;
    out.max.height = std::max(std::min(max.height, px), min.height);
    return out;
}

Limits Limits::shrink(Size by) const {
    // An infinite maximum stays infinite after the subtraction, so an unbounded axis remains
    // unbounded inside padding.
    return Limits{Size{std::max(min.width - by.width, 0.0f), std::max(min.height - by.height, 0.0f)},
                  Size{std::max(max.width - by.width, 0.0f), std::max(max.height - by.height, 0.0f)}};
}

Size Limits::resolve(Length width, Length height, Size intrinsic) const {
    auto one = [](Length l, float lo, float hi, float content) {
        switch (l.kind) {
        case Length::Kind::Fill:
        case Length::Kind::FillPortion:
            // Unbounded room (the scrolling axis of a scrollable) leaves nothing to fill.
            if (!std::isinf(hi)) {
                return hi;
            }
            break;
        case Length::Kind::Fixed: return std::max(std::min(l.value, hi), lo);
        case Length::Kind::Shrink: break;
        }
        // Reached by Shrink and by fills with an infinite maximum: the content's size, held within
        // the bounds.
        return std::max(std::min(content, hi), lo);
    };
    return Size{one(width, min.width, max.width, intrinsic.width), one(height, min.height, max.height, intrinsic.height)};
}

Length enclosing_length(const std::optional<Length>& own, std::span<const Length> children) {
    if (own) {
        return *own;
    }
    Length result = Shrink;
    for (Length child : children) {
        // Only a result that is still Shrink changes, so the first filling child decides: Shrink,
        // FillPortion(2), Fill gives FillPortion(2).
        result = result.enclose(child);
    }
    return result;
}

float align_offset(Alignment alignment, float space, float size) {
    switch (alignment) {
    // The offset goes negative when the item is larger than its space: 120 centred in 100 starts
    // at -10, overhanging both sides equally.
    case Alignment::Center: return (space - size) / 2.0f;
    case Alignment::End: return space - size;
    case Alignment::Start: break;
    }
    return 0.0f;
}

namespace {

// A column: shrink and fixed children first, those that do not fill the cross axis before
// those that do; fill children share what is left.
Size column_flex(const Limits& outer, Length width, Length height, const Padding& padding, float spacing,
                 Alignment cross_align, FlexChildren& children, std::vector<Placed>& placed) {
    constexpr Axis axis = Axis::Vertical;
    // Lengths are applied before the padding comes off, so a fixed length includes the padding:
    // Fixed(100) with 10 above and below leaves 80 for the children.
    const Limits limits = outer.width(width).height(height).shrink(padding_size(padding));
    const std::size_t n = children.count();
    placed.assign(n, Placed{});
    // The count is unsigned, so an empty column needs its own case to keep `n - 1` from wrapping
    // around.
    const float total_spacing = spacing * float(n > 0 ? n - 1 : 0);
    const float max_cross = cross_of(axis, limits.max);
    const Length own_cross = cross_length(axis, width, height);
    const Length own_main = main_length(axis, width, height);

    // A shrinking or unbounded column starts at zero and grows to its widest child; otherwise the
    // full width is known from the start.
    float cross = own_cross.kind == Length::Kind::Shrink || std::isinf(max_cross) ? 0.0f : max_cross;
    float available = main_of(axis, limits.max) - total_spacing;
    unsigned fill_sum = 0;

    // Pass 0 lays out the children that do not fill the width, which settles `cross`; pass 1 then
    // offers that width to those that do. Children filling the height wait for the loop after both
    // passes.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const Length w = children.width(i);
            const Length h = children.height(i);
            const unsigned main_factor = main_length(axis, w, h).fill_factor();
            const unsigned cross_factor = cross_length(axis, w, h).fill_factor();
            if (main_factor != 0) {
                // Counted in the first pass only, since both passes visit every child and would
                // double the sum.
                fill_sum += pass == 0 ? main_factor : 0;
                continue;
            }
            if ((pass == 0) != (cross_factor == 0)) {
                continue;
            }
            // `available` may fall below zero once children overflow; later children are then
            // offered zero height, not a negative one.
            const float room = std::max(available, 0.0f);
            const Size max = pack(axis, room, pass == 0 ? max_cross : cross);
            const Size size = children.layout(i, Limits{Size{}, max});
            placed[i].size = size;
            available -= main_of(axis, size);
            cross = std::max(cross, cross_of(axis, size));
        }
    }

    const float remaining = own_main.kind == Length::Kind::Shrink ? 0.0f : std::max(available, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const Length w = children.width(i);
        const Length h = children.height(i);
        const unsigned main_factor = main_length(axis, w, h).fill_factor();
        if (main_factor == 0) {
            continue;
        }
        const unsigned cross_factor = cross_length(axis, w, h).fill_factor();
        // The child's own factor is part of `fill_sum`, so the divisor is not zero here. With 300
        // left, portions 1 and 2 get 100 and 200.
        const float max_main = remaining * float(main_factor) / float(fill_sum);
        // A finite share is both minimum and maximum, so the child is asked for exactly that
        // height. An infinite share cannot be a minimum, so the child may then choose its own
        // height.
        const float min_main = std::isinf(max_main) ? 0.0f : max_main;
        const Size min = pack(axis, min_main, 0.0f);
        const Size max = pack(axis, max_main, cross_factor == 0 ? max_cross : cross);
        const Size size = children.layout(i, Limits{min, max});
        placed[i].size = size;
        cross = std::max(cross, cross_of(axis, size));
    }

    float main = padding.top;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            main += spacing;
        }
        const float c = padding.left + align_offset(cross_align, cross, placed[i].size.width);
        placed[i].position = Point{c, main};
        main += placed[i].size.height;
    }
    // `main` started at the top padding, which is subtracted here because expand adds both
    // paddings again.
    return expand(limits.resolve(width, height, Size{cross, main - padding.top}), padding);
}

// One line of a row: the children [begin, end).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    float height = 0.0f;
};

}  // namespace

std::vector<std::size_t> row_line_starts(std::span<const float> min_widths, float room, float spacing) {
    std::vector<std::size_t> starts;
    float used = 0.0f;
    for (std::size_t i = 0; i < min_widths.size(); ++i) {
        // A child wider than the room counts as exactly one full line, so it still gets placed.
        const float w = std::min(min_widths[i], room);
        // The half pixel absorbs small rounding differences. With room 100, spacing 10 and three
        // widths of 40, two children use 90, a third would need 140, and the starts are 0 and 2.
        if (starts.empty() || used + spacing + w > room + 0.5f) {
            starts.push_back(i);
            used = w;
        } else {
            used += spacing + w;
        }
    }
    return starts;
}

Size flex(Axis axis, const Limits& outer, Length width, Length height, const Padding& padding, float spacing,
          Alignment cross_align, FlexChildren& children, std::vector<Placed>& placed) {
    if (axis == Axis::Vertical) {
        return column_flex(outer, width, height, padding, spacing, cross_align, children, placed);
    }
    const Limits limits = outer.width(width).height(height).shrink(padding_size(padding));
    const std::size_t n = children.count();
    placed.assign(n, Placed{});
    const float room = limits.max.width;
    const float max_cross = limits.max.height;
    const bool bounded = !std::isinf(room);

    // Each child's minimum, never more than the whole line; lines break where the next
    // minimum no longer fits.
    std::vector<float> mins(n, 0.0f);
    // In unbounded room the minimums stay zero and all children share one line, as nothing can run
    // out.
    if (bounded) {
        for (std::size_t i = 0; i < n; ++i) {
            mins[i] = std::min(children.min_width(i), room);
        }
    }
    std::vector<std::size_t> starts = bounded ? row_line_starts(mins, room, spacing) : std::vector<std::size_t>{0};
    if (n == 0) {
        // Without children there must be no line at all: an empty one would make the unsigned
        // `line.end - line.begin - 1` below wrap around.
        starts.clear();
    }
    std::vector<Line> lines;
    for (std::size_t l = 0; l < starts.size(); ++l) {
        lines.push_back(Line{starts[l], l + 1 < starts.size() ? starts[l + 1] : n});
    }
    const bool one_line = lines.size() <= 1;

    for (Line& line : lines) {
        // Only a single line may take the row's full height. Wrapped lines start at zero and
        // become as high as their own tallest child, otherwise each would claim the whole height.
        float cross = !one_line || height.kind == Length::Kind::Shrink || std::isinf(max_cross) ? 0.0f : max_cross;
        float available = room - spacing * float(line.end - line.begin - 1);
        // Every child's minimum is held back until it is laid out; fill children keep theirs.
        float reserved = 0.0f;
        unsigned fill_sum = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            reserved += mins[i];
            fill_sum += children.width(i).fill_factor();
        }
        // Shrink and fixed children first, those that do not fill the height before those that do.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = line.begin; i < line.end; ++i) {
                if (children.width(i).fill_factor() != 0) {
                    continue;
                }
                if ((pass == 0) != (children.height(i).fill_factor() == 0)) {
                    continue;
                }
                // The child's own minimum is released before its offer is computed, so only those
                // of children still waiting are held back. With 200 available and minimums 50 and
                // 60, the first is offered 140; if it takes 120, the second is offered 80.
                reserved -= mins[i];
                const float give = std::max(available - reserved, mins[i]);
                const Size size = children.layout(i, Limits{Size{}, Size{give, pass == 0 ? max_cross : cross}});
                placed[i].size = size;
                available -= size.width;
                cross = std::max(cross, size.height);
            }
        }
        // Fill children share what is left on their line, each at least its minimum; a
        // shrinking row has nothing to share.
        const float remaining = width.kind == Length::Kind::Shrink ? 0.0f : std::max(available, 0.0f);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const unsigned factor = children.width(i).fill_factor();
            if (factor == 0) {
                continue;
            }
            // In a shrinking row `remaining` is zero, so this yields just the child's minimum.
            const float share = std::max(remaining * float(factor) / float(fill_sum), mins[i]);
            const float min_main = std::isinf(share) ? 0.0f : share;
            const bool fills_height = children.height(i).fill_factor() != 0;
            // A child filling the height is offered the line height reached so far, so it matches
            // its tallest sibling instead of stretching to the row's maximum.
            const Size size =
                children.layout(i, Limits{Size{min_main, 0.0f}, Size{share, fills_height ? cross : max_cross}});
            placed[i].size = size;
            cross = std::max(cross, size.height);
        }
        line.height = cross;
    }

    float top = padding.top;
    float widest = 0.0f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        Line& line = lines[l];
        if (l > 0) {
            top += spacing;
        }
        float left = padding.left;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) {
                left += spacing;
            }
            // Alignment works within the child's own line, not the whole row, so wrapped lines are
            // aligned independently.
            placed[i].position = Point{left, top + align_offset(cross_align, line.height, placed[i].size.height)};
            left += placed[i].size.width;
        }
        // The row's content width is that of its widest line, measured without padding because
        // expand adds it back.
        widest = std::max(widest, left - padding.left);
        top += line.height;
    }
    return expand(limits.resolve(width, height, Size{widest, top - padding.top}), padding);
}

ContainerResult container(const Limits& outer, Length width, Length height, float max_width, float max_height,
                          const Padding& padding, Alignment align_x, Alignment align_y,
                          FunctionRef<Size(const Limits&)> content) {
    // The caps must come before the lengths. Fixed(500) under a cap of 300 gives 300; in reverse
    // order the pinned minimum of 500 would override the cap.
    const Limits limits = outer.max_width(max_width).max_height(max_height).width(width).height(height);
    // Dropping the minimum lets the content be smaller than the container, which leaves the space
    // that alignment distributes.
    const Size content_size = content(limits.shrink(padding_size(padding)).loose());
    // Padding yields to content that took more than its offer: with a maximum of 100, padding 10
    // per side and content 90 wide, each side shrinks to 5 and the total stays 100.
    const Padding fitted = padding.fit(content_size, limits.max);
    const Size inner = limits.shrink(padding_size(fitted)).resolve(width, height, content_size);
    const Point position{fitted.left + align_offset(align_x, inner.width, content_size.width),
                         fitted.top + align_offset(align_y, inner.height, content_size.height)};
    return ContainerResult{expand(inner, fitted), position, content_size};
}

ContainerResult padded(const Limits& limits, Length width, Length height, const Padding& padding,
                       FunctionRef<Size(const Limits&)> content) {
    const Limits own = limits.width(width).height(height);
    // Unlike in container, the minimum is passed on, so a fixed-size button asks its content to
    // cover the whole padded area and needs no alignment offset.
    const Size content_size = content(own.shrink(padding_size(padding)));
    const Padding fitted = padding.fit(content_size, own.max);
    const Size inner = own.shrink(padding_size(fitted)).resolve(width, height, content_size);
    return ContainerResult{expand(inner, fitted), Point{fitted.left, fitted.top}, content_size};
}

ScrollResult scrollable(const Limits& outer, Length width, Length height, Direction direction, float gutter,
                        FunctionRef<Size(const Limits&)> content) {
    const Limits limits = outer.width(width).height(height);
    const bool horizontal = direction != Direction::Vertical;
    const bool vertical = direction != Direction::Horizontal;
    // The gutter is set aside only when the content does not scroll sideways.
    const float content_width = horizontal ? UNBOUNDED : std::max(limits.max.width - gutter, 0.0f);
    // The minimum width is lowered to the content width to keep the bounds in order: limits pinned
    // at 200 with a gutter of 10 give the content 190 for both.
    const Limits child{Size{std::min(limits.min.width, content_width), limits.min.height},
                       Size{content_width, vertical ? UNBOUNDED : limits.max.height}};
    const Size content_size = content(child);
    // The gutter is added back, so a shrinking scrollable is wide enough for content and bar
    // together.
    const Size intrinsic{content_size.width + (horizontal ? 0.0f : gutter), content_size.height};
    return ScrollResult{limits.resolve(width, height, intrinsic), content_size};
}

Size text(const Limits& outer, Length width, Length height, FunctionRef<Size(Size bounds)> measure) {
    const Limits limits = outer.width(width).height(height);
    // Lengths are already applied, so a fixed width also bounds the shaping, and the height
    // returned belongs to that width.
    const Size needed = measure(limits.max);
    return limits.resolve(width, height, needed);
}

Size text_input(const Limits& outer, Length width, float text_size, float line_height, const Padding& padding) {
    // Fitted against an empty size, so the padding alone cannot exceed the outer maximum.
    const Padding fitted = padding.fit(Size{}, outer.max);
    const Limits limits = outer.width(width).shrink(padding_size(fitted));
    // `line_height` is a multiple of the text size: 16 times 1.5 gives 24. The zero intrinsic
    // width means a shrinking input falls back to its minimum width.
    const Size inner = limits.resolve(width, Shrink, Size{0.0f, text_size * line_height});
    return expand(inner, fitted);
}

CheckboxResult checkbox(const Limits& outer, Length width, float box_size, float spacing,
                        FunctionRef<Size(const Limits&)> label) {
    const Limits limits = outer.width(width);
    const Size box{box_size, box_size};
    // The label only gets the width left beside the box and the spacing; its height limits are
    // unchanged.
    const Size label_size = label(limits.shrink(Size{box_size + spacing, 0.0f}));
    const float height = std::max(box.height, label_size.height);
    // The taller part sets the height and the other is centred against it: a box of 16 beside a
    // label 24 high sits at y 4, the label at 0.
    return CheckboxResult{Size{box.width + spacing + label_size.width, height},
                          Point{0.0f, (height - box.height) / 2.0f},
                          Point{box.width + spacing, (height - label_size.height) / 2.0f}, label_size};
}

}  // namespace ui::layout
