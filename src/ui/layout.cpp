#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace ui::layout {
namespace {

float main_of(Axis axis, Size s) { return axis == Axis::Horizontal ? s.width : s.height; }
float cross_of(Axis axis, Size s) { return axis == Axis::Horizontal ? s.height : s.width; }
Size pack(Axis axis, float main, float cross) {
    return axis == Axis::Horizontal ? Size{main, cross} : Size{cross, main};
}
Length main_length(Axis axis, Length w, Length h) { return axis == Axis::Horizontal ? w : h; }
Length cross_length(Axis axis, Length w, Length h) { return axis == Axis::Horizontal ? h : w; }

}  // namespace

Limits Limits::width(Length l) const {
    Limits out = *this;
    if (l.kind == Length::Kind::Fixed) {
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
    out.max.width = std::max(std::min(max.width, px), min.width);
    return out;
}

Limits Limits::max_height(float px) const {
    Limits out = *this;
    out.max.height = std::max(std::min(max.height, px), min.height);
    return out;
}

Limits Limits::shrink(Size by) const {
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
        result = result.enclose(child);
    }
    return result;
}

float align_offset(Alignment alignment, float space, float size) {
    switch (alignment) {
    case Alignment::Center: return (space - size) / 2.0f;
    case Alignment::End: return space - size;
    case Alignment::Start: break;
    }
    return 0.0f;
}

Size flex(Axis axis, const Limits& outer, Length width, Length height, const Padding& padding, float spacing,
          Alignment cross_align, FlexChildren& children, std::vector<Placed>& placed) {
    const Limits limits = outer.width(width).height(height).shrink(padding_size(padding));
    const std::size_t n = children.count();
    placed.assign(n, Placed{});
    const float total_spacing = spacing * float(n > 0 ? n - 1 : 0);
    const float max_cross = cross_of(axis, limits.max);
    const Length own_cross = cross_length(axis, width, height);
    const Length own_main = main_length(axis, width, height);

    float cross = own_cross.kind == Length::Kind::Shrink || std::isinf(max_cross) ? 0.0f : max_cross;
    float available = main_of(axis, limits.max) - total_spacing;
    unsigned fill_sum = 0;

    // Shrink and fixed children first, those that do not fill the cross axis before those that do.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const Length w = children.width(i);
            const Length h = children.height(i);
            const unsigned main_factor = main_length(axis, w, h).fill_factor();
            const unsigned cross_factor = cross_length(axis, w, h).fill_factor();
            if (main_factor != 0) {
                fill_sum += pass == 0 ? main_factor : 0;
                continue;
            }
            if ((pass == 0) != (cross_factor == 0)) {
                continue;
            }
            const float room = std::max(available, 0.0f);
            const Size max = pack(axis, room, pass == 0 ? max_cross : cross);
            const Size size = children.layout(i, Limits{Size{}, max});
            placed[i].size = size;
            available -= main_of(axis, size);
            cross = std::max(cross, cross_of(axis, size));
        }
    }

    // Fill children share what is left; a shrinking row or column has nothing to share.
    const float remaining = own_main.kind == Length::Kind::Shrink ? 0.0f : std::max(available, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const Length w = children.width(i);
        const Length h = children.height(i);
        const unsigned main_factor = main_length(axis, w, h).fill_factor();
        if (main_factor == 0) {
            continue;
        }
        const unsigned cross_factor = cross_length(axis, w, h).fill_factor();
        const float max_main = remaining * float(main_factor) / float(fill_sum);
        const float min_main = std::isinf(max_main) ? 0.0f : max_main;
        const Size min = pack(axis, min_main, 0.0f);
        const Size max = pack(axis, max_main, cross_factor == 0 ? max_cross : cross);
        const Size size = children.layout(i, Limits{min, max});
        placed[i].size = size;
        cross = std::max(cross, cross_of(axis, size));
    }

    float main = axis == Axis::Horizontal ? padding.left : padding.top;
    const float cross_start = axis == Axis::Horizontal ? padding.top : padding.left;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            main += spacing;
        }
        const float c = cross_start + align_offset(cross_align, cross, cross_of(axis, placed[i].size));
        placed[i].position = axis == Axis::Horizontal ? Point{main, c} : Point{c, main};
        main += main_of(axis, placed[i].size);
    }
    const float start = axis == Axis::Horizontal ? padding.left : padding.top;
    const Size intrinsic = pack(axis, main - start, cross);
    return expand(limits.resolve(width, height, intrinsic), padding);
}

ContainerResult container(const Limits& outer, Length width, Length height, float max_width, float max_height,
                          const Padding& padding, Alignment align_x, Alignment align_y,
                          FunctionRef<Size(const Limits&)> content) {
    const Limits limits = outer.max_width(max_width).max_height(max_height).width(width).height(height);
    const Size content_size = content(limits.shrink(padding_size(padding)).loose());
    const Padding fitted = padding.fit(content_size, limits.max);
    const Size inner = limits.shrink(padding_size(fitted)).resolve(width, height, content_size);
    const Point position{fitted.left + align_offset(align_x, inner.width, content_size.width),
                         fitted.top + align_offset(align_y, inner.height, content_size.height)};
    return ContainerResult{expand(inner, fitted), position, content_size};
}

ContainerResult padded(const Limits& limits, Length width, Length height, const Padding& padding,
                       FunctionRef<Size(const Limits&)> content) {
    const Limits own = limits.width(width).height(height);
    const Size content_size = content(own.shrink(padding_size(padding)));
    const Padding fitted = padding.fit(content_size, own.max);
    const Size inner = own.shrink(padding_size(fitted)).resolve(width, height, content_size);
    return ContainerResult{expand(inner, fitted), Point{fitted.left, fitted.top}, content_size};
}

ScrollResult scrollable(const Limits& outer, Length width, Length height, Direction direction,
                        FunctionRef<Size(const Limits&)> content) {
    const Limits limits = outer.width(width).height(height);
    const bool horizontal = direction != Direction::Vertical;
    const bool vertical = direction != Direction::Horizontal;
    const Limits child{limits.min, Size{horizontal ? UNBOUNDED : limits.max.width,
                                        vertical ? UNBOUNDED : limits.max.height}};
    const Size content_size = content(child);
    return ScrollResult{limits.resolve(width, height, content_size), content_size};
}

Size text(const Limits& outer, Length width, Length height, FunctionRef<Size(Size bounds)> measure) {
    const Limits limits = outer.width(width).height(height);
    const Size needed = measure(limits.max);
    return limits.resolve(width, height, needed);
}

Size text_input(const Limits& outer, Length width, float text_size, float line_height, const Padding& padding) {
    const Padding fitted = padding.fit(Size{}, outer.max);
    const Limits limits = outer.width(width).shrink(padding_size(fitted));
    const Size inner = limits.resolve(width, Shrink, Size{0.0f, text_size * line_height});
    return expand(inner, fitted);
}

CheckboxResult checkbox(const Limits& outer, Length width, float box_size, float spacing,
                        FunctionRef<Size(const Limits&)> label) {
    const Limits limits = outer.width(width);
    const Size box{box_size, box_size};
    const Size label_size = label(limits.shrink(Size{box_size + spacing, 0.0f}));
    const float height = std::max(box.height, label_size.height);
    return CheckboxResult{Size{box.width + spacing + label_size.width, height},
                          Point{0.0f, (height - box.height) / 2.0f},
                          Point{box.width + spacing, (height - label_size.height) / 2.0f}, label_size};
}

}  // namespace ui::layout
