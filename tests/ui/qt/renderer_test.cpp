/*
 * Drives the renderer with small element trees and checks the widgets that result: which ones
 * survive a pass, where they are laid out, how they look and which messages they send. A typical
 * test builds a tree, renders it, keeps a pointer to a widget or node, renders a changed tree and
 * compares. Messages land in the harness's list, and a test plays the application by feeding their
 * content into the next tree. Tests of focus, typing, clicks or grabbed pixels show the window
 * first, while tests of pure layout often only resize it. Pointers held across a render are valid
 * only where the node is expected to be kept.
 */
#include <QImage>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/box_nodes.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/qt/paint.hpp"
#include "ui/qt/text_shape.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace renderer_test {

using ui_qt_test::QtTest;

using ui_qt_test::Typed;
struct Pressed {
    int id = 0;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Toggled {
    bool on = false;
    friend bool operator==(const Toggled&, const Toggled&) = default;
};
// It carries no data, so two of them compare equal and a check on it tests only which kind of
// message arrived.
struct Submitted {
    friend bool operator==(const Submitted&, const Submitted&) = default;
};
using Msg = std::variant<Typed, Pressed, Toggled, Submitted>;
using El = ui::Element<Msg>;

// Passed to on_input as the callback that turns a field's new text into a message.
Msg typed(std::string text) { return Typed{std::move(text)}; }
Msg toggled(bool on) { return Toggled{on}; }

using Harness = ui_qt_test::RenderHarness<Msg>;

// Finds the one widget of a Qt class at any depth below the root. A wrong count is recorded but
// does not stop the test: with several the first is returned, and with none the result is null,
// which the caller has to allow for before using it.
template <class W>
W* only(QWidget* root) {
    const auto all = root->findChildren<W*>();
    EXPECT_EQ(all.size(), 1);
    return all.isEmpty() ? nullptr : all.front();
}

// The line above the input shows the length of the value, so each keystroke also changes a
// sibling. That makes the pass update and lay out more than the field while the field has to stay
// put.
El composer(const std::string& value) {
    return ui::column<Msg>(ui::text("Chars: " + std::to_string(value.size())),
                           ui::text_input<Msg>("Message", value).on_input(typed).on_submit(Submitted{}).size(14).padding(ui::Padding(12)))
        .spacing(8)
        .padding(ui::Padding(20))
        .width(ui::Fill);
}

TEST_F(QtTest, InputKeepsWidgetFocusAndCursorAcrossTenRendersWhileItsTextChanges) {
    Harness h;
    std::string value;
    h.renderer.render(composer(value));
    show(h.window(), {600, 300});
    QLineEdit* field = only<QLineEdit>(h.window());
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Focus arrives through the event loop after the window is active, so the test waits for it
    // rather than reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    for (int i = 0; i < 10; ++i) {
        const char key = char('a' + i);
        QTest::keyClick(field, key);
        ASSERT_EQ(h.sent.size(), std::size_t(i + 1));
        // Closes the loop as an application would: the text in the message becomes the value of
        // the next tree. If the render set the text carelessly, the cursor would jump and the next
        // key would land in the wrong place, spoiling the final "abcdefghij".
        value = std::get<Typed>(h.sent.back()).text;
        EXPECT_EQ(value.size(), std::size_t(i + 1));
        h.renderer.render(composer(value));
        EXPECT_EQ(only<QLineEdit>(h.window()), field) << "pass " << i;
        EXPECT_TRUE(field->hasFocus()) << "pass " << i;
        EXPECT_EQ(field->cursorPosition(), i + 1) << "pass " << i;
        EXPECT_EQ(field->text().toStdString(), value);
    }
    EXPECT_EQ(value, "abcdefghij");

    // Cursor in the middle, then a render with the same value: nothing moves.
    field->setCursorPosition(4);
    // This selection takes over from the cursor set above: three characters from index 2 of
    // "abcdefghij" are "cde". Setting the text of a QLineEdit again would drop the selection, so
    // an equal value must leave the field untouched.
    field->setSelection(2, 3);
    h.renderer.render(composer(value));
    EXPECT_EQ(field->selectionStart(), 2);
    EXPECT_EQ(field->selectedText(), QString("cde"));

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(h.sent.back(), Msg(Submitted{}));
}

TEST_F(QtTest, ValueChangedByTheApplicationReplacesTextAndKeepsTheCursorWhereItFits) {
    Harness h;
    h.renderer.render(composer("hello world"));
    QLineEdit* field = only<QLineEdit>(h.window());
    field->setCursorPosition(5);
    h.renderer.render(composer("hel"));
    EXPECT_EQ(field->text(), QString("hel"));
    // The cursor was at 5, but the new text has only 3 characters, so it is pulled back to the
    // end.
    EXPECT_EQ(field->cursorPosition(), 3);
    // If setting the text in a render were reported as an edit, the application would get its own
    // value back as a message.
    EXPECT_TRUE(h.sent.empty());  // a value set by a render is no edit
}

TEST_F(QtTest, InputWithoutCallbackIsReadOnly) {
    Harness h;
    h.renderer.render(ui::text_input<Msg>("Path", "/tmp/x"));
    show(h.window(), {300, 100});
    QLineEdit* field = only<QLineEdit>(h.window());
    EXPECT_TRUE(field->isReadOnly());
    field->setFocus();
    // Keys go to the field as a user would send them. The read-only state has to stop them at the
    // widget, so there is neither a change on screen nor a message.
    QTest::keyClicks(field, "abc");
    EXPECT_EQ(field->text(), QString("/tmp/x"));
    EXPECT_TRUE(h.sent.empty());
}

TEST_F(QtTest, ButtonWithoutMessageIsDisabledAndSendsNothing) {
    Harness h;
    // Only the first button has a message. Fixed widths keep both large enough to click and put
    // Stop at x = 110, after the 10 px gap.
    const auto view = [] {
        return El(ui::row<Msg>(ui::button<Msg>(ui::text("Go")).on_press(Pressed{1}).width(ui::Fixed(100)),
                               ui::button<Msg>(ui::text("Stop")).width(ui::Fixed(100)))
                      .spacing(10));
    };
    h.renderer.render(view());
    show(h.window(), {400, 100});
    const auto buttons = ui_qt_test::nodes_of<ui::qt::ButtonNode>(h.window());
    ASSERT_EQ(buttons.size(), 2);
    // Picks the buttons apart by position, so the test does not rely on the order in which widgets
    // are found.
    ui::qt::ButtonNode* go = buttons[0]->geometry().x() < buttons[1]->geometry().x() ? buttons[0] : buttons[1];
    ui::qt::ButtonNode* stop = go == buttons[0] ? buttons[1] : buttons[0];
    EXPECT_TRUE(go->enabled());
    EXPECT_FALSE(stop->enabled());
    EXPECT_EQ(stop->appearance(), ui::ButtonStyle{}.disabled());

    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(h.sent.empty());
    QTest::mouseClick(go, Qt::LeftButton);
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Pressed{1}));

    // The same widgets after a re-render; the message now comes from the new tree.
    h.renderer.render(ui::row<Msg>(ui::button<Msg>(ui::text("Go")).on_press(Pressed{2}).width(ui::Fixed(100)),
                                   ui::button<Msg>(ui::text("Stop")).width(ui::Fixed(100))));
    // The pointer from before the second render is used on purpose. The click must give the new
    // number, so the button cannot have kept the message it had when it was created.
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(h.sent.back(), Msg(Pressed{2}));
}

TEST_F(QtTest, FillChildTakesTheSpaceLeftByFixedSiblings) {
    Harness h;
    show(h.window(), {600, 200});
    h.renderer.render(ui::row<Msg>(ui::space(ui::Fixed(100), ui::Fixed(10)),
                                   ui::container<Msg>(ui::text("fill")).width(ui::Fill).style(ui::PanelStyle{}),
                                   ui::space(ui::Fixed(50), ui::Fixed(10)))
                          .spacing(10)
                          .width(ui::Fill));
    // Reads the layout from the node tree, whose child order is that of the elements, so the
    // indexes below match the order in the row.
    auto* row = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    ASSERT_NE(row, nullptr);
    const auto& kids = row->child_nodes();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]->widget()->geometry().width(), 100);
    // Two gaps of 10 come off along with the fixed widths: 600 - 100 - 50 - 20 = 430, starting at
    // 100 + 10 = 110. The height depends on the font, so it is taken from the widget and not
    // tested.
    EXPECT_EQ(kids[1]->widget()->geometry(), QRect(110, 0, 600 - 100 - 50 - 20, kids[1]->widget()->height()));
    EXPECT_EQ(kids[2]->widget()->geometry().x(), 600 - 50);

    h.window()->resize(800, 200);  // the window grows: only the fill child grows
    // No render comes in between: the resize alone has to lay the kept nodes out again, to 630 px
    // here.
    EXPECT_EQ(kids[1]->widget()->width(), 800 - 100 - 50 - 20);
}

TEST_F(QtTest, PortionsFourAndSevenSplitARow) {
    Harness h;
    h.window()->resize(1112, 300);
    h.renderer.render(ui::row<Msg>(ui::container<Msg>(ui::text("left")).width(ui::FillPortion(4)),
                                   ui::container<Msg>(ui::text("right")).width(ui::FillPortion(7)))
                          .spacing(12));
    auto* row = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    ASSERT_NE(row, nullptr);
    // The row sets no width of its own. It has to take the full width because its children fill,
    // or the portions would have nothing to divide.
    EXPECT_EQ(row->widget()->width(), 1112);  // a row of fill children fills
    // The gap is taken off first: 1112 - 12 = 1100, divided by 4 + 7 parts gives 100 each. The
    // shares are therefore 400 and 700, and the second starts at 400 + 12 = 412.
    EXPECT_EQ(row->child_nodes()[0]->widget()->width(), 400);
    EXPECT_EQ(row->child_nodes()[1]->widget()->geometry(), QRect(412, 0, 700, row->child_nodes()[1]->widget()->height()));
}

TEST_F(QtTest, ContainerCapsItsWidthAndCentresItsContent) {
    Harness h;
    h.window()->resize(1500, 400);
    // The inner text asks to fill, so the inner container would take the whole width were it not
    // for its cap; without the fill the test would only measure the text.
    h.renderer.render(ui::container<Msg>(ui::container<Msg>(ui::text("column").width(ui::Fill)).max_width(1080))
                          .width(ui::Fill)
                          .padding({0, 32, 24, 32})
                          .center_x());
    auto* outer = dynamic_cast<ui::qt::ContainerNode*>(h.renderer.root_node());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->content()->widget()->geometry().width(), 1080);
    // Inside the paddings 1500 - 64 = 1436 is left. Half of the 356 not used by the capped column
    // is 178, so it starts at 32 + 178 = 210.
    EXPECT_EQ(outer->content()->widget()->geometry().x(), 32 + (1436 - 1080) / 2);
}

TEST_F(QtTest, SameKindAtTheSamePlaceIsUpdatedOtherKindsAreReplaced) {
    Harness h;
    h.renderer.render(ui::column<Msg>(ui::text("a"), ui::text_input<Msg>("x", "1").on_input(typed), ui::text("c")));
    auto* column = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    // A copy, since the node's own list changes in the next pass. The entry for the input is no
    // longer valid after that pass and is not looked at again; only the two texts are compared.
    const std::vector<ui::qt::Node*> before = column->child_nodes();
    h.renderer.render(ui::column<Msg>(ui::text("a2"), ui::button<Msg>(ui::text("b")), ui::text("c"), ui::text("d")));
    // Stops here if the root was replaced, because the column pointer used below would then be
    // invalid.
    ASSERT_EQ(h.renderer.root_node(), column);
    const std::vector<ui::qt::Node*> after = column->child_nodes();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(static_cast<ui::qt::TextNode*>(after[0])->props().content, "a2");
    // The button takes the input's place but is a new node. The text after it must still be
    // matched by its place, so a replacement in the middle does not disturb its neighbours.
    EXPECT_EQ(after[1]->kind(), ui::Kind::Button);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_TRUE(h.window()->findChildren<QLineEdit*>().isEmpty());
    h.renderer.render(ui::column<Msg>(ui::text("only")));
    EXPECT_EQ(column->child_nodes().size(), 1u);
    // The dropped texts are kept hidden for a later pass (see the next test); none shows.
    const auto texts = ui_qt_test::nodes_of<ui::qt::TextNode>(h.window());
    // Counts visible texts rather than text nodes, as the hidden ones kept for reuse are still
    // children of the window.
    EXPECT_EQ(std::ranges::count_if(texts, [&](const ui::qt::TextNode* t) { return t->isVisibleTo(h.window()); }), 1);
}

// A list emptied by one pass and filled by a later one gets its dropped rows' widgets back, in
// their order and updated to the new rows; no more than a few dozen are kept.
TEST_F(QtTest, RowsDroppedByAPassAreKeptHiddenAndTakenBackInOrder) {
    Harness h;
    show(h.window(), QSize(400, 300));
    // The head is keyed and the rows are not, so the rows are matched by place and the tag only
    // changes their content.
    const auto rows = [](int count, const std::string& tag) {
        ui::Column<Msg> column = ui::column<Msg>(ui::keyed<Msg>("head", ui::text("head")));
        for (int i = 0; i < count; ++i) column = std::move(column).push(ui::text(tag + std::to_string(i)));
        return column;
    };
    h.renderer.render(rows(5, "r"));
    auto* column = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    ASSERT_NE(column, nullptr);
    const std::vector<ui::qt::Node*> first = column->child_nodes();
    h.renderer.render(rows(1, "r"));
    ASSERT_EQ(column->child_nodes().size(), 2u);
    // The first pass made a head and five rows. With one row left, indexes 0 and 1 are still in
    // use and the four from index 2 on were dropped, so these are the ones to be hidden.
    for (std::size_t i = 2; i < first.size(); ++i) EXPECT_TRUE(first[i]->widget()->isHidden()) << i;

    h.renderer.render(rows(6, "s"));
    // Lets waiting show and layout events run before visibility and positions are read.
    QApplication::processEvents();
    const std::vector<ui::qt::Node*> again = column->child_nodes();
    ASSERT_EQ(again.size(), 7u);
    // Six rows are asked for and five nodes existed, so the head and rows 0 to 4 come back as the
    // same nodes in the same order; the seventh node is new.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << i;
    for (std::size_t i = 1; i < again.size(); ++i) {
        EXPECT_FALSE(again[i]->widget()->isHidden()) << i;
        EXPECT_EQ(static_cast<ui::qt::TextNode*>(again[i])->props().content, "s" + std::to_string(i - 1));
        // Strictly growing tops prove that rows taken back were laid out again. A row still
        // holding an old or empty geometry would overlap another one.
        EXPECT_GT(again[i]->widget()->geometry().top(), again[i - 1]->widget()->geometry().top()) << i;
    }

    // Unkeyed rows only, dropped by place: at most 32 are kept, the rest are freed.
    h.renderer.render(ui::column<Msg>(ui::text("x")));
    h.renderer.render(rows(60, "t"));
    h.renderer.render(ui::column<Msg>(ui::text("x")));
    // The search counts hidden nodes as well: one for the visible "x" and at most 32 kept. Without
    // the limit, the 60 rows dropped just before would all still be there.
    EXPECT_LE(ui_qt_test::nodes_of<ui::qt::TextNode>(h.window()).size(), 1 + 32);
}

// A kept row's button points into no tree while it waits: pressed then (as an assistive tool
// may press a hidden button) it sends nothing; taken back, it sends its new row's message.
TEST_F(QtTest, KeptRowSendsNothingUntilAPassTakesItBack) {
    Harness h;
    // The base offset makes the messages of two passes differ while the label stays the same, so
    // the number tells which tree a press was answered from.
    const auto rows = [](int count, int base) {
        ui::Column<Msg> column = ui::column<Msg>(ui::text("head"));
        for (int i = 0; i < count; ++i)
            column = std::move(column).push(ui::button<Msg>(ui::text("press")).on_press(Pressed{base + i}));
        return column;
    };
    h.renderer.render(rows(2, 0));
    auto* column = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    ASSERT_NE(column, nullptr);
    // Index 2 is the second button, after the head and the first button. It is the one dropped
    // when the count falls to 1.
    auto* kept = dynamic_cast<ui::qt::ButtonNode*>(column->child_nodes()[2]);
    ASSERT_NE(kept, nullptr);
    h.renderer.render(rows(1, 0));
    ASSERT_TRUE(kept->isHidden());
    // Calls press() directly, as a mouse click would not reach a hidden widget.
    kept->press();
    EXPECT_TRUE(h.sent.empty());

    h.renderer.render(rows(2, 10));
    ASSERT_EQ(column->child_nodes()[2], kept);
    kept->press();
    ASSERT_EQ(h.sent.size(), 1u);
    // The button is row 1 again and the base is now 10, so it sends 11. Its old message would have
    // been 1.
    EXPECT_EQ(h.sent[0], Msg(Pressed{11}));
}

// A node replaced by one of another kind, or by an element with another key, is freed; its
// successor must still be shown and laid out even when the allocator hands it the same address.
TEST_F(QtTest, ReplacedNodesAreShownAndLaidOutEvenAtTheOldAddress) {
    Harness h;
    show(h.window(), QSize(400, 300));
    // Looks for the first text node with this content and asks for both visibility and a width. A
    // node that was shown but skipped by the layout would have no width, and one that was laid out
    // but not shown would be invisible.
    const auto shown = [&](const std::string& content) {
        for (auto* node : ui_qt_test::nodes_of<ui::qt::TextNode>(h.window())) {
            if (node->props().content == content) return node->isVisibleTo(h.window()) && node->width() > 0;
        }
        return false;
    };
    // Address reuse is up to the allocator, so the replacements are repeated to give it several
    // chances. The round number in the row's text keeps a node of an earlier round from passing
    // the check.
    for (int round = 0; round < 3; ++round) {
        h.renderer.render(ui::column<Msg>(ui::text("head"), ui::column<Msg>()));
        h.renderer.render(ui::column<Msg>(ui::text("head"), ui::row<Msg>(ui::text("row " + std::to_string(round)))));
        QApplication::processEvents();
        EXPECT_TRUE(shown("row " + std::to_string(round))) << "a row where an empty column was";

        h.renderer.render(ui::column<Msg>(El(ui::container<Msg>(ui::text("one")).padding(ui::Padding(2))).keyed("a")));
        // The kind and place are the same and only the key differs, so the node must be replaced
        // and not updated.
        h.renderer.render(ui::column<Msg>(El(ui::container<Msg>(ui::text("two")).padding(ui::Padding(2))).keyed("b")));
        QApplication::processEvents();
        EXPECT_TRUE(shown("two")) << "a keyed element where another key was";

        h.renderer.render(ui::container<Msg>(ui::text("boxed")));
        // Covers the single content of a container, the other place where a node can be swapped
        // besides a list of children.
        h.renderer.render(ui::container<Msg>(El(ui::container<Msg>(ui::text("inner"))).keyed("k")));
        QApplication::processEvents();
        EXPECT_TRUE(shown("inner")) << "a keyed content where an unkeyed one was";
    }
}

TEST_F(QtTest, ScrollOffsetSurvivesARefreshAndAnchoredAreaFollowsTheEnd) {
    Harness h;
    const auto list = [](int rows, bool anchored) {
        // The number of rows varies, so the column starts empty and its children are added in a
        // loop. The fixed height of 200 is what makes the content longer than the area.
        auto column = ui::column<Msg>().spacing(4);
        for (int i = 0; i < rows; ++i) {
            column.children.push_back(ui::text("row " + std::to_string(i)).size(14));
        }
        return El(ui::scrollable<Msg>(std::move(column).width(ui::Fill)).height(ui::Fixed(200)).width(ui::Fill).anchor_end(anchored));
    };
    h.window()->resize(300, 400);
    h.renderer.render(list(100, false));
    auto* area = dynamic_cast<ui::qt::ScrollNode*>(h.renderer.root_node());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget()->height(), 200);
    area->scroll_to(QPointF(0, 300));
    h.renderer.render(list(120, false));
    EXPECT_EQ(h.renderer.root_node(), area);
    EXPECT_EQ(area->offset().y(), 300);
    // The content is one widget moved up by the offset, so its y is the negated scroll position. A
    // refresh must keep both in step.
    EXPECT_EQ(area->content()->widget()->y(), -300);

    h.renderer.render(list(120, true));
    // Far beyond the content, so it is clamped to the current end. That is the state in which an
    // anchored area follows new rows.
    area->scroll_to(QPointF(0, 1e9));
    const qreal end = area->offset().y();
    h.renderer.render(list(130, true));
    // Ten more rows make the content longer and move the end down. Staying at the bottom therefore
    // means a larger offset than before.
    EXPECT_GT(area->offset().y(), end);
    area->scroll_to(QPointF(0, 10));
    h.renderer.render(list(140, true));
    EXPECT_EQ(area->offset().y(), 10);  // not at the end: stays put
}

TEST_F(QtTest, ARowThatDoesNotFitWrapsItsButtonsAndNeverSqueezesThem) {
    Harness h;
    h.window()->resize(260, 400);
    // Without wrapping, a label's full width is its smallest width, so the row can only make room
    // by moving buttons to another line.
    auto label = [](std::string text) { return El(ui::text(std::move(text)).size(14).wrapping(ui::Wrapping::None)); };
    auto buttons = ui::row<Msg>().spacing(8);
    for (const char* name : {"Open shared skills", "Enable bridge", "Open workers", "Refresh"}) {
        buttons.children.push_back(ui::button<Msg>(label(name)).on_press(Pressed{1}));
    }
    // A long text beside a button: it wraps between words, the button keeps its label.
    auto beside = ui::row<Msg>(ui::text("Alpha research team with a long name").size(14),
                               ui::button<Msg>(ui::text("Open").size(14)).on_press(Pressed{2}))
                      .spacing(8);
    // An input beside Send: the input shares what is left on its line.
    auto composer = ui::row<Msg>(ui::text_input<Msg>("Message", "").on_input(typed),
                                 ui::button<Msg>(label("Send")).on_press(Submitted{}))
                        .spacing(8);
    // A width of 260 is too little for the four buttons side by side, while each of them fits on a
    // line alone.
    h.renderer.render(ui::column<Msg>(std::move(buttons), std::move(beside), std::move(composer)).spacing(10).width(ui::Fill));
    auto* column = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    ASSERT_NE(column, nullptr);
    auto* wrapped = dynamic_cast<ui::qt::FlexNode*>(column->child_nodes()[0]);
    std::set<int> tops;
    for (ui::qt::Node* b : wrapped->child_nodes()) {
        auto* text = static_cast<ui::qt::TextNode*>(static_cast<ui::qt::ButtonNode*>(b)->content());
        const QFontMetricsF metrics(ui::qt::make_font(ui::Font::Ui, 14));
        // Widgets have whole-pixel widths and text advances are fractional, hence the allowance of
        // 1 px. A label narrower than this would have been squeezed.
        EXPECT_GE(text->width() + 1, metrics.horizontalAdvance(QString::fromStdString(text->props().content)))
            << text->props().content;
        EXPECT_LE(b->widget()->geometry().right(), 260);
        // Buttons on one line share a top, so the size of this set is the number of lines used.
        tops.insert(b->widget()->y());
    }
    EXPECT_GT(tops.size(), 1u) << "wrapped onto further lines";
    auto* pair = dynamic_cast<ui::qt::FlexNode*>(column->child_nodes()[1]);
    auto* long_text = static_cast<ui::qt::TextNode*>(pair->child_nodes()[0]);
    EXPECT_GT(long_text->line_count(), 1);
    // No narrower than one of its long words, so lines can break at spaces and not in the middle
    // of "research".
    EXPECT_GE(long_text->widget()->width(), QFontMetricsF(ui::qt::make_font(ui::Font::Ui, 14)).horizontalAdvance("research"));
    EXPECT_EQ(pair->child_nodes()[1]->widget()->y(), 0) << "the button stays on the text's line";
    auto* send_row = dynamic_cast<ui::qt::FlexNode*>(column->child_nodes()[2]);
    const QRect input = send_row->child_nodes()[0]->widget()->geometry();
    const QRect send = send_row->child_nodes()[1]->widget()->geometry();
    EXPECT_EQ(input.y(), send.y());
    // QRect's right() is the last pixel inside, so 1 is added to reach the edge and then the gap
    // of 8. Together with the next check, which puts the end of Send at 260, this shows that the
    // input takes just what is left.
    EXPECT_EQ(input.right() + 1 + 8, send.x());
    EXPECT_EQ(send.right() + 1, 260);
}

TEST_F(QtTest, AKeyedAreaShownAgainOpensWhereItWasLeftAndContentKeepsClearOfTheBar) {
    Harness h;
    h.window()->resize(300, 200);
    // The key goes on the scroll area itself, so switching pages puts another area at the root and
    // the offsets have to be remembered by key.
    const auto page = [](std::string key, int rows) {
        auto column = ui::column<Msg>().spacing(4);
        for (int i = 0; i < rows; ++i) column.children.push_back(ui::text("row " + std::to_string(i)).size(14));
        return ui::keyed<Msg>(std::move(key), El(ui::scrollable<Msg>(std::move(column).width(ui::Fill)).height(ui::Fill).width(ui::Fill)));
    };
    // Looked up anew each time, since a pass with another key may replace the root node and a
    // stored pointer would then be invalid.
    auto area = [&] { return dynamic_cast<ui::qt::ScrollNode*>(h.renderer.root_node()); };
    h.renderer.render(page("one", 100));
    ASSERT_NE(area(), nullptr);
    EXPECT_EQ(area()->content()->widget()->width(), 300 - 10) << "clear of the 10-px bar";
    area()->scroll_to(QPointF(0, 250));
    h.renderer.render(page("two", 100));
    EXPECT_EQ(area()->offset().y(), 0) << "another page opens at its top";
    area()->scroll_to(QPointF(0, 40));
    h.renderer.render(page("one", 100));
    // The offset from before page "two" was shown comes back, although "two" was scrolled to 40 in
    // between. Each key has its own place.
    EXPECT_EQ(area()->offset().y(), 250);
    h.renderer.render(page("two", 3));
    // Page "two" was left at 40, but three short rows fit into 200 px, so there is nothing to
    // scroll and the remembered offset must not be used as it is.
    EXPECT_EQ(area()->offset().y(), 0) << "clamped to the shorter content";
    EXPECT_EQ(area()->content()->widget()->width(), 300) << "no bar, no gutter";
}

TEST_F(QtTest, TextHasItsExactLineHeightAndWraps) {
    Harness h;
    h.window()->resize(120, 400);
    h.renderer.render(ui::column<Msg>(ui::text("one two three four five six seven eight nine ten").size(20).line_height(1.5f).width(ui::Fill),
                                      ui::text("x").size(12).line_height(1.25f))
                          .width(ui::Fill));
    auto* column = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    auto* wrapped = static_cast<ui::qt::TextNode*>(column->child_nodes()[0]);
    ASSERT_GT(wrapped->line_count(), 1);
    // The line height is relative to the size: 20 × 1.5 = 30 px for each line, however many lines
    // the font needs. The single line below is 12 × 1.25 = 15.
    EXPECT_EQ(wrapped->height(), 30 * wrapped->line_count());
    EXPECT_EQ(wrapped->width(), 120);
    EXPECT_EQ(column->child_nodes()[1]->widget()->height(), 15);
}

TEST_F(QtTest, ChineseTextFallsBackToAnInstalledChineseFont) {
    QTextLayout layout(QString::fromUtf8("中文 text"), ui::qt::make_font(ui::Font::Ui, 14));
    // Glyph runs exist only after a line has been laid out, so the layout is run by hand with one
    // line and no widget.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool chinese_glyphs = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        // Looks for a run whose font has the character 中 (U+4E2D) and which holds no glyph 0, the
        // index fonts use for a missing character. Support alone would not show that real glyphs
        // were chosen.
        chinese_glyphs = chinese_glyphs || (font.supportsCharacter(QChar(0x4E2D)) && !run.glyphIndexes().contains(0));
    }
    EXPECT_TRUE(chinese_glyphs);
    EXPECT_EQ(ui::qt::make_font(ui::Font::Ui, 14).pixelSize(), 14);
    const QStringList families = ui::qt::make_font(ui::Font::Ui, 14).families();
    // Families are tried in order, so the Latin one has to come first; otherwise a Chinese font,
    // which has Latin letters too, would draw English text.
    EXPECT_LT(families.indexOf("DejaVu Sans"), families.indexOf("PingFang SC"));
    EXPECT_LT(families.indexOf("PingFang SC"), families.indexOf("WenQuanYi Micro Hei"));
}

// The family that draws the character at `index` of `text` in the UI font.
QString family_drawing(const QString& text, int index) {
    QTextLayout layout(text, ui::qt::make_font(ui::Font::Ui, 14));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

TEST_F(QtTest, LatinTextAndItsPunctuationComeFromTheLatinFontAndChineseFromTheFallback) {
    // Indexes count UTF-16 units: P is 0, the ellipsis 4, the first Chinese character 6, the
    // full-width comma 8 and the o 9.
    const QString text = QString::fromUtf8("Plan… 中文，ok");
    const QString latin = family_drawing(text, 0);
    const QString chinese = family_drawing(text, 6);
    EXPECT_EQ(latin, QString("DejaVu Sans"));
    EXPECT_NE(chinese, latin);
    // An empty name would also differ from the Latin family, so the check above needs this one
    // beside it.
    EXPECT_FALSE(chinese.isEmpty());
    EXPECT_EQ(family_drawing(text, 4), latin) << "the ellipsis";
    EXPECT_EQ(family_drawing(text, 8), chinese) << "the full-width comma";
    EXPECT_EQ(family_drawing(text, 9), latin);

    ui::qt::WindowSettings settings;
    settings.default_text_size = 13;
    const QFont font = ui::qt::default_font(settings);
    EXPECT_EQ(font.pixelSize(), 13);
    // With no font named in the settings, the default must give the same list as asking for this
    // family by name, so widgets that use the application font fall back like the rest.
    EXPECT_EQ(font.families(), ui::qt::ui_font_families("PingFang SC"));
}

TEST_F(QtTest, CheckboxSendsTheNewStateOnlyWhenEnabled) {
    Harness h;
    // The second box has no callback, which is what disables it. The boxes start in opposite
    // states, and only the first may answer a click.
    h.renderer.render(ui::column<Msg>(ui::checkbox<Msg>("On", false).on_toggle(toggled), ui::checkbox<Msg>("Off", true)).spacing(8));
    show(h.window(), {200, 100});
    const auto boxes = ui_qt_test::nodes_of<ui::qt::CheckboxNode>(h.window());
    ASSERT_EQ(boxes.size(), 2);
    for (ui::qt::CheckboxNode* box : boxes) {
        // Clicks near the left end at half height, where the box itself is drawn, and not in the
        // middle of a widget that may be mostly label.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }
    ASSERT_EQ(h.sent.size(), 1u);
    // The message carries the opposite of the state shown, true for a box rendered as false.
    EXPECT_EQ(h.sent[0], Msg(Toggled{true}));
}

TEST_F(QtTest, ShadowReachesOutsideTheSurfaceAndGrabIsNotBlank) {
    Harness h;
    h.renderer.render(ui::container<Msg>(ui::container<Msg>(ui::text("composer")).style(ui::ComposerStyle{}).width(ui::Fixed(200)).height(ui::Fixed(60)))
                          .style(ui::CanvasStyle{})
                          .padding(ui::Padding(20))
                          .width(ui::Fill)
                          .height(ui::Fill));
    // The composer fills x 20 to 220 and y 20 to 80 of the window. Image positions are used as
    // widget positions here, which holds at a pixel ratio of 1.
    show(h.window(), {240, 160});
    const QImage image = h.window()->grab().toImage();
    const QColor canvas = image.pixelColor(230, 150);
    EXPECT_EQ(canvas, ui::qt::to_qcolor(ui::palette().canvas));
    // The sample lies 8 px under the surface, on pixels that belong to the outer container. It is
    // darker only if the shadow is drawn beyond the bounds of the widget that casts it.
    const QColor under = image.pixelColor(120, 20 + 60 + 8);  // below the composer, inside its shadow
    EXPECT_LT(under.lightness(), canvas.lightness());
    const QColor inside = image.pixelColor(150, 60);
    EXPECT_NE(inside, canvas);
}


TEST_F(QtTest, ThemeFlagChangeRepaintsEverySurfaceInTheOtherColumn) {
    Harness h;
    const auto view = [] {
        return El(ui::container<Msg>(ui::container<Msg>(ui::text("card")).style(ui::PanelStyle{}).padding(ui::Padding(20)))
                      .style(ui::CanvasStyle{})
                      .padding(ui::Padding(30))
                      .width(ui::Fill)
                      .height(ui::Fill));
    };
    ui::THEME_IS_LIGHT = 0;
    h.renderer.render(view());
    show(h.window(), {300, 200});
    QImage dark = h.window()->grab().toImage();
    ui::THEME_IS_LIGHT = 1;
    // The tree is built again after the flag has changed, and both images come from the same
    // window, so widgets kept by the second pass must also pick up the new colours.
    h.renderer.render(view());
    QImage light = h.window()->grab().toImage();
    EXPECT_EQ(dark.pixelColor(5, 5), ui::qt::to_qcolor(ui::DARK_PALETTE.canvas));
    EXPECT_EQ(light.pixelColor(5, 5), ui::qt::to_qcolor(ui::LIGHT_PALETTE.canvas));
    // The card starts at 30 and its text at 30 + 20 = 50, so the point at 40 shows bare panel. The
    // point at 5 lies in the outer padding and shows only canvas.
    EXPECT_EQ(light.pixelColor(40, 40), ui::qt::to_qcolor(ui::LIGHT_PALETTE.panel));
}

TEST_F(QtTest, SecureInputShowsDotsAndReadOnlyInputUsesTheDisabledLook) {
    Harness h;
    h.renderer.render(ui::column<Msg>(ui::text_input<Msg>("Key", "sk-secret").on_input(typed).secure(true),
                                      ui::text_input<Msg>("Saved", "value")));
    const auto inputs = ui_qt_test::nodes_of<ui::qt::InputNode>(h.window());
    ASSERT_EQ(inputs.size(), 2);
    // Tells the two fields apart by their placeholder, so the order of the search result does not
    // matter.
    ui::qt::InputNode* key = inputs[0]->placeholderText() == "Key" ? inputs[0] : inputs[1];
    ui::qt::InputNode* saved = key == inputs[0] ? inputs[1] : inputs[0];
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(key->editable());
    EXPECT_FALSE(saved->editable());
    EXPECT_EQ(saved->palette().color(QPalette::Text), ui::qt::to_qcolor(ui::InputStyle{}.disabled_color()));
    h.renderer.render(ui::column<Msg>(ui::text_input<Msg>("Key", "sk-secret").on_input(typed),
                                      ui::text_input<Msg>("Saved", "value")));
    // Reads the pointer from before the pass, so it shows that the existing field was switched and
    // not that a new one was made.
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);  // revealed in place
}


// A fill along the scrolling axis has no room to fill: it takes its content's size, so the
// content and the scroll range stay finite.
TEST_F(QtTest, FillAlongTheScrollingAxisShrinksToItsContent) {
    Harness h;
    h.window()->resize(300, 400);
    // Both the spacer and the container ask to fill the height. Inside a scrolling column the
    // height on offer has no limit, and taking it literally would give an endless content.
    h.renderer.render(ui::scrollable<Msg>(ui::column<Msg>(ui::text("top").size(14), ui::vertical_space(),
                                                          ui::container<Msg>(ui::text("tail")).height(ui::Fill))
                                              .width(ui::Fill))
                          .height(ui::Fixed(200))
                          .width(ui::Fill));
    auto* area = dynamic_cast<ui::qt::ScrollNode*>(h.renderer.root_node());
    ASSERT_NE(area, nullptr);
    const QRect content = area->content()->widget()->geometry();
    EXPECT_GT(content.height(), 0);
    EXPECT_EQ(content.height(), 200);  // at least the visible area, never more
    area->scroll_to(QPointF(0, 1e9));
    // The content is exactly as high as the area, so even the largest request leaves nothing to
    // scroll.
    EXPECT_EQ(area->offset().y(), 0);
}


// Commits a composition when the field is hidden, as input methods do when focus leaves it.
class CommitOnHide : public QObject {
public:
    // Sends the commit at once and within the hide event, before the field handles that event
    // itself, so the edit is reported while the field is still being taken away. Returning false
    // lets the hide go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUtf8("字"));
            QCoreApplication::sendEvent(watched, &commit);
        }
        return false;
    }
};

// A field replaced by a render may still report an edit while it goes (a composition committed
// on focus loss); the message comes from the element the field showed, which must still exist.
TEST_F(QtTest, EditReportedByAFieldBeingReplacedUsesItsOwnElement) {
    Harness h;
    h.renderer.render(ui::column<Msg>(ui::text_input<Msg>("Message", "draft").on_input(typed)));
    show(h.window(), {300, 100});
    QLineEdit* field = only<QLineEdit>(h.window());
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The cursor is at the end of "draft", so the committed character is appended and gives the
    // text expected below.
    field->setCursorPosition(5);
    CommitOnHide filter;
    // The field does not own the filter, which lives on the stack and must exist until the render
    // that hides the field has finished.
    field->installEventFilter(&filter);
    // A text where the input was is another kind, so the field goes in this pass and its pointer
    // must not be used afterwards. The late edit needs the callback of the old tree, which
    // therefore has to stay alive until the field is gone.
    h.renderer.render(ui::column<Msg>(ui::text("sent")));
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Typed{"draft字"}));
    EXPECT_TRUE(h.window()->findChildren<QLineEdit*>().isEmpty());
}

}  // namespace renderer_test
