/*
 * Checks the layout arithmetic on bare numbers, with no widgets involved. Each test offers some
 * room as Limits, lets boxes or lambdas answer with the size of the content, and compares the
 * resulting sizes and positions. Rows and columns go through flex(), which asks its children for
 * lengths, minimum widths and sizes, and writes the placements to a vector. Containers,
 * scrollables, inputs and checkboxes have layout functions of their own, and the last test covers
 * room without an upper bound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/layout.hpp"

namespace {

using ui::Fill;
using ui::FillPortion;
using ui::Fixed;
using ui::Length;
using ui::Shrink;
using ui::Size;
using ui::layout::Axis;
using ui::layout::Limits;

// Children of a row or column that are boxes of a natural size; fill lengths take the room
// offered. A box given less than its natural width wraps like a text: it grows taller as it narrows.
struct Boxes : ui::layout::FlexChildren {
    struct Child {
        Length width;
        Length height;
        Size natural;
        // The narrowest width the box accepts before the row has to break. It is ignored for a
        // Fixed width, where min_width() answers the fixed value.
        float min = 0.0f;
    };
    std::vector<Child> items;
    std::vector<Limits> seen;

    std::size_t count() const override { return items.size(); }
    Length width(std::size_t i) const override { return items[i].width; }
    Length height(std::size_t i) const override { return items[i].height; }
    Size layout(std::size_t i, const Limits& limits) override {
        seen.push_back(limits);
        Size natural = items[i].natural;
        // The check for a positive maximum avoids dividing by zero when no width is offered.
        // Otherwise the height grows by whole lines: 600 wide in 290 gives ceil(2.07) = 3 lines,
        // so a height of 20 becomes 60.
        if (natural.width > limits.max.width && limits.max.width > 0.0f) {
            natural.height *= std::ceil(natural.width / limits.max.width);
            natural.width = limits.max.width;
        }
        // The lengths are applied after wrapping, so a Shrink height sees the taller, wrapped
        // size.
        return limits.resolve(items[i].width, items[i].height, natural);
    }
    float min_width(std::size_t i) override { return items[i].width.kind == Length::Kind::Fixed ? items[i].width.value : items[i].min; }
};

// The row's height is Shrink, so it follows the content. Tests pass the same `placed` to several
// runs, which relies on flex() overwriting the earlier placements.
Size run_row(Boxes& boxes, Size room, Length width, float spacing, std::vector<ui::layout::Placed>& placed,
             ui::Padding padding = {}) {
    return ui::layout::flex(Axis::Horizontal, Limits::up_to(room), width, Shrink, padding, spacing,
                            ui::Alignment::Start, boxes, placed);
}

TEST(Flex, FillChildTakesSpaceLeftByFixedAndShrinkSiblings) {
    Boxes boxes;
    boxes.items = {{Fixed(100), Shrink, {0, 20}}, {Fill, Shrink, {5, 20}}, {Shrink, Shrink, {40, 10}}};
    std::vector<ui::layout::Placed> placed;
    const Size size = run_row(boxes, {500, 300}, Fill, 10, placed);
    EXPECT_EQ(size, (Size{500, 20}));
    EXPECT_EQ(placed[0].size.width, 100);
    // Two gaps of 10 come off along with the siblings: 500 - 100 - 40 - 20 = 340. The third child
    // then starts at 110 + 340 + 10 = 460.
    EXPECT_EQ(placed[1].size.width, 500 - 100 - 40 - 20);
    EXPECT_EQ(placed[1].position.x, 110);
    EXPECT_EQ(placed[2].position.x, 110 + 340 + 10);
}

// The gap is taken off before sharing: 1112 - 12 = 1100, split into 4 + 7 = 11 parts of 100, which
// gives 400 and 700.
TEST(Flex, PortionsShareTheFreeWidthInTheirRatio) {
    Boxes boxes;
    boxes.items = {{FillPortion(4), Shrink, {}}, {FillPortion(7), Shrink, {}}};
    std::vector<ui::layout::Placed> placed;
    run_row(boxes, {1112, 100}, Fill, 12, placed);
    EXPECT_FLOAT_EQ(placed[0].size.width, 400);
    EXPECT_FLOAT_EQ(placed[1].size.width, 700);
    EXPECT_FLOAT_EQ(placed[1].position.x, 412);
}

// A row that shrinks to its content has no free width to hand out, so the Fill child gets 0 even
// though its natural width is 50, and the row is as wide as the fixed child.
TEST(Flex, ShrinkingRowLeavesNothingForFillChildren) {
    Boxes boxes;
    boxes.items = {{Fixed(30), Shrink, {0, 10}}, {Fill, Shrink, {50, 10}}};
    std::vector<ui::layout::Placed> placed;
    const Size size = run_row(boxes, {400, 100}, Shrink, 0, placed);
    EXPECT_EQ(placed[1].size.width, 0);
    EXPECT_EQ(size.width, 30);
}

TEST(Flex, OverflowingChildrenWrapOntoFurtherLinesAtTheirMinimum) {
    // Buttons of 80 px in 200 px, 10 apart: two a line, the lines 10 apart.
    Boxes boxes;
    // The minimum equals the natural width, so a button can't be squeezed. Two need 80 + 10 + 80 =
    // 170 of the 200, and a third would need 260, so it moves to the next line.
    for (int i = 0; i < 5; ++i) boxes.items.push_back({Shrink, Shrink, {80, 20}, 80});
    std::vector<ui::layout::Placed> placed;
    const Size size = run_row(boxes, {200, 300}, Fill, 10, placed);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(placed[i].size, (Size{80, 20})) << i;
        // The integer division i / 2 is the line number and has to happen before the conversion to
        // float. Lines start 20 + 10 = 30 apart.
        EXPECT_EQ(placed[i].position, (ui::Point{i % 2 == 0 ? 0.0f : 90.0f, float(i / 2) * 30.0f})) << i;
    }
    // Three lines of 20 and two gaps of 10 make 80.
    EXPECT_EQ(size, (Size{200, 80}));
    // A fixed box wider than the row: alone on its line, never taking its follower's room.
    Boxes wide;
    // The fixed box keeps its 300 and fills the first line, so the second box starts at y = 10,
    // right below it because the spacing is 0.
    wide.items = {{Fixed(300), Shrink, {0, 10}}, {Shrink, Shrink, {80, 10}, 80}};
    run_row(wide, {200, 100}, Fill, 0, placed);
    EXPECT_EQ(placed[1].size.width, 80);
    EXPECT_EQ(placed[1].position, (ui::Point{0, 10}));
}

TEST(Flex, EveryChildGetsItsMinimumBeforeOthersTakeTheRest) {
    // A long text first, then a label: the text wraps, the label keeps its one line.
    Boxes boxes;
    // Whether the row breaks is decided by the minimums: 70 + 90 + 0 and two gaps make 180, which
    // fits in 400, so all three stay on one line.
    boxes.items = {{Shrink, Shrink, {600, 20}, 70}, {Shrink, Shrink, {90, 20}, 90}, {Fill, Shrink, {}, 0}};
    std::vector<ui::layout::Placed> placed;
    const Size size = run_row(boxes, {400, 300}, Fill, 10, placed);
    EXPECT_EQ(placed[1].size.width, 90);
    // The text gets what the label and the gaps leave, 400 - 90 - 20 = 290, and 600 / 290 rounds
    // up to three lines.
    EXPECT_EQ(placed[0].size.width, 400 - 90 - 20);
    EXPECT_EQ(placed[0].size.height, 60);  // three lines
    EXPECT_EQ(placed[2].size.width, 0);
    EXPECT_EQ(size.height, 60);
    // A fill child keeps at least its own minimum on its line.
    Boxes filled;
    // The minimums fit exactly, 300 + 10 + 60 = 370, so the row must not break, and the fill child
    // gets its 60 with nothing to spare.
    filled.items = {{Shrink, Shrink, {300, 20}, 300}, {Fill, Shrink, {}, 60}};
    run_row(filled, {370, 300}, Fill, 10, placed);
    EXPECT_EQ(placed[1].size.width, 60);
    EXPECT_EQ(placed[0].size.width, 300);
    EXPECT_EQ(placed[1].position.y, 0);
}

TEST(Flex, MinimumsWiderThanTheRowAreCappedAtIt) {
    // One word wider than the whole row: the child gets the row, not more, and breaks.
    Boxes boxes;
    // The minimum of 500 is capped at 200. The box then wraps to ceil(500 / 200) = 3 lines, 60
    // high, and the next box starts at 60 + 10 = 70.
    boxes.items = {{Shrink, Shrink, {500, 20}, 500}, {Shrink, Shrink, {40, 20}, 40}};
    std::vector<ui::layout::Placed> placed;
    run_row(boxes, {200, 300}, Fill, 10, placed);
    EXPECT_EQ(placed[0].size.width, 200);
    EXPECT_EQ(placed[0].size.height, 60);
    EXPECT_EQ(placed[1].position, (ui::Point{0, 70}));
    // 50 + 10 + 200 (500 capped) is too wide, so a line starts at index 1, and the capped child
    // leaves no room for index 2. The last three need 60 * 3 + 10 * 2 = 200, an exact fit, and
    // share a line.
    const float mins[] = {50, 500, 60, 60, 60};
    EXPECT_EQ(ui::layout::row_line_starts(mins, 200, 10), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Flex, CrossAlignmentCentresWithinTheTallestChild) {
    Boxes boxes;
    boxes.items = {{Shrink, Shrink, {10, 40}}, {Shrink, Shrink, {10, 10}}};
    std::vector<ui::layout::Placed> placed;
    ui::layout::flex(Axis::Horizontal, Limits::up_to({100, 100}), Shrink, Shrink, {}, 0, ui::Alignment::Center,
                     boxes, placed);
    // The tallest child sets the line's height of 40, so the other sits at (40 - 10) / 2 = 15.
    EXPECT_EQ(placed[1].position.y, 15);
}

TEST(Flex, ColumnAddsPaddingAndSpacing) {
    Boxes boxes;
    boxes.items = {{Shrink, Shrink, {10, 20}}, {Shrink, Shrink, {30, 5}}};
    std::vector<ui::layout::Placed> placed;
    // The padding {4, 6} is 4 above and below and 6 at each side, which adds 8 to the height and
    // 12 to the width. The spacing of 3 counts once, between the two children.
    const Size size = ui::layout::flex(Axis::Vertical, Limits::up_to({100, 100}), Shrink, Shrink, {4, 6}, 3,
                                       ui::Alignment::Start, boxes, placed);
    EXPECT_EQ(size, (Size{30 + 12, 20 + 3 + 5 + 8}));
    EXPECT_EQ(placed[1].position.y, 4 + 20 + 3);
    EXPECT_EQ(placed[1].position.x, 6);
}

TEST(Lengths, WrappersAndFlexEncloseTheirContent) {
    // With no length of its own a wrapper turns its content's fill portion into a plain Fill, and
    // a fixed content into Shrink. An explicit length wins over the content.
    EXPECT_EQ(ui::layout::wrapper_length(std::nullopt, FillPortion(3)), Fill);
    EXPECT_EQ(ui::layout::wrapper_length(std::nullopt, Fixed(20)), Shrink);
    EXPECT_EQ(ui::layout::wrapper_length(Fixed(20), Fill), Fixed(20));
    const Length kids[] = {Shrink, Fixed(4), FillPortion(2)};
    // Unlike a wrapper, a row or column around these children keeps the portion, FillPortion(2),
    // unless a length is set.
    EXPECT_EQ(ui::layout::enclosing_length(std::nullopt, kids), FillPortion(2));
    EXPECT_EQ(ui::layout::enclosing_length(Shrink, kids), Shrink);
}

TEST(ContainerLayout, MaximumWidthAndCentring) {
    // The content takes the full width it is offered, so its size shows whether the maximum of
    // 1080 was applied to the 1500 available.
    auto fill = [](const Limits& l) { return l.resolve(Fill, Shrink, {0, 30}); };
    const auto inner = ui::layout::container(Limits::up_to({1500, 800}), Fill, Shrink, 1080, ui::UNBOUNDED, {},
                                             ui::Alignment::Start, ui::Alignment::Start, fill);
    EXPECT_EQ(inner.size.width, 1080);
    auto fixed_child = [&](const Limits& l) { return l.resolve(Fixed(1080), Fixed(30), {}); };
    // The side padding leaves 1500 - 64 = 1436, and centring 1080 in it adds 178 to the left
    // padding, so x is 210. The height is 30 plus 24 below and 0 above.
    const auto outer = ui::layout::container(Limits::up_to({1500, 800}), Fill, Shrink, ui::UNBOUNDED, ui::UNBOUNDED,
                                             {0, 32, 24, 32}, ui::Alignment::Center, ui::Alignment::Start, fixed_child);
    EXPECT_EQ(outer.size, (Size{1500, 54}));
    EXPECT_EQ(outer.content_position.x, 32 + (1436 - 1080) / 2.0f);
}

TEST(ContainerLayout, PaddingShrinksWhenTheRoomIsTooSmall) {
    auto empty = [](const Limits& l) { return l.resolve(Shrink, Shrink, {}); };
    // Padding of 8 on both sides needs 16 but only 10 is there, so each side gets 5 and the empty
    // content starts at (5, 5).
    const auto r = ui::layout::container(Limits::up_to({10, 10}), Shrink, Shrink, ui::UNBOUNDED, ui::UNBOUNDED,
                                         ui::Padding(8), ui::Alignment::Start, ui::Alignment::Start, empty);
    EXPECT_EQ(r.size, (Size{10, 10}));
    EXPECT_EQ(r.content_position, (ui::Point{5, 5}));
}

TEST(ScrollableLayout, ContentGetsUnboundedHeightAndAreaKeepsItsOwn) {
    Limits given;
    // Keeps the limits it was offered, so the test can check them, and answers with a height far
    // beyond the visible area.
    auto content = [&](const Limits& l) {
        given = l;
        return Size{l.max.width, 5000};
    };
    const auto r = ui::layout::scrollable(Limits::up_to({300, 400}), Fill, Fixed(108), ui::Direction::Vertical, 0, content);
    EXPECT_EQ(given.max.width, 300);
    EXPECT_EQ(given.max.height, ui::UNBOUNDED);
    // The area stays at its fixed 108 while the content reports 5000; the difference is what can
    // be scrolled.
    EXPECT_EQ(r.size, (Size{300, 108}));
    EXPECT_EQ(r.content_size.height, 5000);
}

TEST(InputAndCheckboxLayout, HeightsFollowLineHeightAndLabel) {
    const Size input = ui::layout::text_input(Limits::up_to({400, 300}), Fill, 14, 1.3f, ui::Padding(14));
    EXPECT_FLOAT_EQ(input.width, 400);
    // One line of text is 14 * 1.3 = 18.2 high, and the padding adds 14 above and 14 below.
    EXPECT_FLOAT_EQ(input.height, 14 * 1.3f + 28);
    auto label = [](const Limits&) { return Size{60, 20}; };
    const auto box = ui::layout::checkbox(Limits::up_to({400, 300}), Shrink, 14, 10, label);
    // The box of 14, a gap of 10 and the label of 60 make 84. The label is taller, so it sets the
    // height, and the box is centred at (20 - 14) / 2 = 3.
    EXPECT_EQ(box.size, (Size{84, 20}));
    EXPECT_EQ(box.box_position.y, 3);
    EXPECT_EQ(box.label_position.x, 24);
}

}  // namespace

namespace {

// Unbounded room (inside a scrollable) gives fill lengths nothing to take: they keep their
// natural size on both axes, so no size comes out infinite.
TEST(Flex, FillAlongAnUnboundedAxisTakesItsNaturalSize) {
    Boxes boxes;
    // Both heights ask to fill, but the column's height is unbounded, so they stay at 12 and 8,
    // and with the gap of 4 the column is 24. The width is bounded at 300, so Fill still works
    // there.
    boxes.items = {{Shrink, Fill, {30, 12}}, {Fill, FillPortion(2), {40, 8}}};
    std::vector<ui::layout::Placed> placed;
    const Size column = ui::layout::flex(Axis::Vertical, Limits::up_to({300, ui::UNBOUNDED}), Fill, Fill, {}, 4,
                                         ui::Alignment::Start, boxes, placed);
    EXPECT_EQ(placed[0].size, (Size{30, 12}));
    EXPECT_EQ(placed[1].size, (Size{300, 8}));
    EXPECT_EQ(column, (Size{300, 24}));

    Boxes row_boxes;
    row_boxes.items = {{Fixed(50), Fill, {0, 10}}, {Shrink, Shrink, {20, 30}}};
    // With both axes unbounded even a Fill row ends at its content: 50 + 20 wide and as high as
    // the taller child.
    const Size row = ui::layout::flex(Axis::Horizontal, Limits::up_to({ui::UNBOUNDED, ui::UNBOUNDED}), Fill, Fill, {},
                                      0, ui::Alignment::Start, row_boxes, placed);
    EXPECT_EQ(row, (Size{70, 30}));
    // Each axis is decided separately: the unbounded width keeps the natural 7, while the bounded
    // height fills to 9.
    EXPECT_EQ(Limits::up_to({ui::UNBOUNDED, 9}).resolve(Fill, Fill, {7, 3}), (Size{7, 9}));
}

}  // namespace
