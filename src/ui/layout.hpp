#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ui/element.hpp"
#include "ui/function_ref.hpp"
#include "ui/geometry.hpp"
#include "ui/length.hpp"

// The layout rules of the element tree, free of any toolkit. A parent hands each child limits
// (a minimum and a maximum size); the child answers with its size; the parent then places it.
//   A row never gives a child less than its minimum width (a label on one line, a text's longest
//   word; never more than the whole row): every child's minimum is held back first, then shrink
//   and fixed children take what they need of the rest in order. Children whose minimums do not
//   fit on one line wrap onto further lines, `spacing` apart, like CSS flex-wrap.
//   Fill children share what is left on their line after shrink and fixed children, in
//   proportion to their portions; a shrinking row or column leaves nothing to share.
//   Containers add padding, cap their size at a maximum and align their content.
//   Scrollables give their content unbounded room along the scrolling axis.

namespace ui::layout {

struct Limits {
    Size min;
    Size max;

    static Limits up_to(Size max) { return Limits{Size{}, max}; }

    Limits width(Length l) const;  // a fixed length pins both bounds
    Limits height(Length l) const;
    Limits max_width(float px) const;
    Limits max_height(float px) const;
    Limits shrink(Size by) const;  // both bounds reduced, never below zero
    Limits loose() const { return Limits{Size{}, max}; }

    // Fill takes the maximum, Fixed its amount and Shrink the intrinsic size, within bounds.
    // Fill with an unbounded maximum takes the intrinsic size, so no size is ever infinite.
    Size resolve(Length width, Length height, Size intrinsic) const;

    friend bool operator==(const Limits&, const Limits&) = default;
};

inline Size expand(Size s, const Padding& p) { return Size{s.width + p.horizontal(), s.height + p.vertical()}; }
inline Size padding_size(const Padding& p) { return Size{p.horizontal(), p.vertical()}; }

// The length of a wrapper (container, button) whose own length is unset: its content's, fluid.
inline Length wrapper_length(const std::optional<Length>& own, Length content) {
    return own ? *own : content.fluid();
}

// The length of a row or column whose own length is unset: Shrink enclosing every child.
Length enclosing_length(const std::optional<Length>& own, std::span<const Length> children);

// The lengths a parent lays an element out with: its own, or for unset lengths those its
// content implies. Walks the subtree.
template <class M>
Length width_of(const Element<M>& element);
template <class M>
Length height_of(const Element<M>& element);

enum class Axis : unsigned char { Horizontal, Vertical };

// What a row or column needs to know of its children.
class FlexChildren {
public:
    virtual std::size_t count() const = 0;
    virtual Length width(std::size_t i) const = 0;
    virtual Length height(std::size_t i) const = 0;
    virtual Size layout(std::size_t i, const Limits& limits) = 0;  // lays child i out, returns its size
    virtual float min_width(std::size_t i) = 0;  // the narrowest child i can be without hiding its content

protected:
    ~FlexChildren() = default;
};

struct Placed {
    Point position;  // relative to the row or column, padding included
    Size size;
};

// Where the lines of a row start: the first child of each line when children of `min_widths`
// (each capped at `room`) are put `spacing` apart on lines at most `room` wide.
std::vector<std::size_t> row_line_starts(std::span<const float> min_widths, float room, float spacing);

// Lays out a row (Horizontal) or column (Vertical). `placed` receives one entry per child.
// Returns the size of the row or column itself.
Size flex(Axis axis, const Limits& limits, Length width, Length height, const Padding& padding, float spacing,
          Alignment cross_align, FlexChildren& children, std::vector<Placed>& placed);

struct ContainerResult {
    Size size;
    Point content_position;
    Size content_size;
};

// A container around one child laid out by `content`.
ContainerResult container(const Limits& limits, Length width, Length height, float max_width, float max_height,
                          const Padding& padding, Alignment align_x, Alignment align_y,
                          FunctionRef<Size(const Limits&)> content);

// A button: a container without alignment.
ContainerResult padded(const Limits& limits, Length width, Length height, const Padding& padding,
                       FunctionRef<Size(const Limits&)> content);

struct ScrollResult {
    Size size;          // the visible area
    Size content_size;  // the whole content
};

// `gutter`: the width kept free of content beside it for a vertical scroll bar.
ScrollResult scrollable(const Limits& limits, Length width, Length height, Direction direction, float gutter,
                        FunctionRef<Size(const Limits&)> content);

// A text: `measure(bounds)` shapes the text within `bounds` and returns the room it takes.
Size text(const Limits& limits, Length width, Length height, FunctionRef<Size(Size bounds)> measure);

// A single-line input: the line height of its text plus padding, filling its width by default.
Size text_input(const Limits& limits, Length width, float text_size, float line_height, const Padding& padding);

struct CheckboxResult {
    Size size;
    Point box_position;
    Point label_position;
    Size label_size;
};

// A box of `box_size` next to its label, both centred vertically, `spacing` apart.
CheckboxResult checkbox(const Limits& limits, Length width, float box_size, float spacing,
                        FunctionRef<Size(const Limits&)> label);

// Where a child of `size` lands in `space` under the given alignment.
float align_offset(Alignment alignment, float space, float size);

template <class M>
Length width_of(const Element<M>& element) {
    return std::visit(
        [](const auto& node) -> Length {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Lazy<M>>) {
                return width_of(node.content());
            } else if constexpr (std::is_same_v<N, VirtualList<M>>) {
                return Fill;
            } else if constexpr (requires { node.children; }) {
                Length l = Shrink;
                for (const Element<M>& child : node.children) {
                    l = l.enclose(width_of(child));
                }
                return node.props.width ? *node.props.width : l;
            } else if constexpr (requires { node.content; }) {
                return wrapper_length(node.props.width, width_of(*node.content));
            } else {
                return node.props.width;  // text, space, input, checkbox
            }
        },
        element.node());
}

template <class M>
Length height_of(const Element<M>& element) {
    return std::visit(
        [](const auto& node) -> Length {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Lazy<M>>) {
                return height_of(node.content());
            } else if constexpr (std::is_same_v<N, VirtualList<M>>) {
                return Fill;
            } else if constexpr (requires { node.children; }) {
                Length l = Shrink;
                for (const Element<M>& child : node.children) {
                    l = l.enclose(height_of(child));
                }
                return node.props.height ? *node.props.height : l;
            } else if constexpr (std::is_same_v<N, Scrollable<M>>) {
                return node.props.height;
            } else if constexpr (requires { node.content; }) {
                return wrapper_length(node.props.height, height_of(*node.content));
            } else if constexpr (std::is_same_v<N, Text> || std::is_same_v<N, Space>) {
                return node.props.height;
            } else {
                return Shrink;
            }
        },
        element.node());
}

}  // namespace ui::layout
