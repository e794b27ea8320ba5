/*
 * Checks that rendering a changed tree keeps the right widgets, judged by their identity and by
 * state that a new widget would lose. Children are matched by key, or by order among the unkeyed
 * ones, and the tests insert, reorder and replace siblings between renders. For a text field this
 * protects the focus, the cursor and an unfinished input method composition; for other nodes the
 * node pointers and object names are compared.
 */
#include <QInputMethodEvent>
#include <QLineEdit>

#include <string>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/renderer.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace keys_test {

using ui_qt_test::QtTest;

using ui_qt_test::Typed;
using Msg = std::variant<Typed>;
using El = ui::Element<Msg>;

Msg typed(std::string text) { return Typed{std::move(text)}; }

// Counts what would make an input method give up a composition: the field hidden or unfocused.
class LossWatch : public QObject {
public:
    int hides = 0;
    int focus_outs = 0;
    // Returning false lets the event go on to the field, so watching does not change what happens.
    bool eventFilter(QObject*, QEvent* event) override {
        hides += event->type() == QEvent::Hide ? 1 : 0;
        focus_outs += event->type() == QEvent::FocusOut ? 1 : 0;
        return false;
    }
};

struct Harness : ui_qt_test::RenderHarness<Msg> {
    // Gives null unless there is exactly one field, so comparing the result with an earlier
    // pointer also shows that no second field was left behind.
    QLineEdit* field() {
        const auto all = window()->findChildren<QLineEdit*>();
        return all.size() == 1 ? all.front() : nullptr;
    }
};

// A notice above the composer's input comes and goes; the input is keyed.
El composer(bool notice, const std::string& value, bool key_input = true) {
    auto column = ui::column<Msg>().spacing(8).padding(ui::Padding(10)).width(ui::Fill);
    if (notice) {
        column.children.push_back(ui::keyed<Msg>("notice", ui::container<Msg>(ui::text("Agent restarted")).style(ui::PanelStyle{})));
    }
    El input = ui::text_input<Msg>("Message", value).on_input(typed);
    // Only one branch runs, so the input is moved once.
    column.children.push_back(key_input ? std::move(input).keyed("composer") : std::move(input));
    return column;
}

TEST_F(QtTest, KeyedInputKeepsWidgetFocusCursorAndCompositionWhileANoticeComesAndGoes) {
    Harness h;
    h.renderer.render(composer(false, "abcd"));
    show(h.window(), {400, 200});
    QLineEdit* field = h.field();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->setCursorPosition(2);
    // Opens a composition with preedit text that is not yet part of the value, so it must not send
    // a message.
    QInputMethodEvent composing(QStringLiteral("zi"), {});
    QCoreApplication::sendEvent(field, &composing);
    LossWatch watch;
    // Installed after the focus and the composition are set up, so only events caused by the
    // renders are counted.
    field->installEventFilter(&watch);

    // Ends without the notice and covers both its appearing and its vanishing twice.
    for (bool notice : {true, false, true, false}) {
        h.renderer.render(composer(notice, "abcd"));
        EXPECT_EQ(h.field(), field) << "notice " << notice;
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->cursorPosition(), 2);
    }
    EXPECT_EQ(watch.hides, 0);
    EXPECT_EQ(watch.focus_outs, 0);
    EXPECT_TRUE(h.sent.empty());

    // The composition is still open in the same field: committing it edits the kept text.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("字"));
    QCoreApplication::sendEvent(field, &commit);
    // The commit lands at the kept cursor position 2, between "ab" and "cd", and is sent as one
    // edit.
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Typed{"ab字cd"}));
    field->removeEventFilter(&watch);
}

// The keyed notice does not count among the unkeyed children, so the input stays the first of them
// and is matched with its old widget.
TEST_F(QtTest, UnkeyedInputKeepsItsWidgetWhenAKeyedSiblingAppearsBeforeIt) {
    Harness h;
    h.renderer.render(composer(false, "x", false));
    QLineEdit* field = h.field();
    h.renderer.render(composer(true, "x", false));
    EXPECT_EQ(h.field(), field);
}

TEST_F(QtTest, KeyedChildrenKeepTheirWidgetsWhenReorderedAndANewKeyReplacesTheWidget) {
    Harness h;
    const auto list = [](std::vector<std::string> keys) {
        auto column = ui::column<Msg>();
        for (const std::string& k : keys) {
            column.children.push_back(ui::keyed<Msg>(k, ui::text(k)));
        }
        return El(column);
    };
    h.renderer.render(list({"a", "b", "c"}));
    auto* column = dynamic_cast<ui::qt::FlexNode*>(h.renderer.root_node());
    ASSERT_NE(column, nullptr);
    const std::vector<ui::qt::Node*> before = column->child_nodes();
    before[1]->widget()->setObjectName("widget of b");  // addresses may be reused; names are not
    // "c" and "a" take over the old nodes 2 and 0, "b" is dropped and "d" gets a new node.
    h.renderer.render(list({"c", "a", "d"}));
    const std::vector<ui::qt::Node*> after = column->child_nodes();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_TRUE(h.window()->findChildren<QWidget*>("widget of b").isEmpty());
    EXPECT_EQ(static_cast<ui::qt::TextNode*>(after[2])->props().content, "d");
    EXPECT_EQ(ui_qt_test::nodes_of<ui::qt::TextNode>(h.window()).size(), 3);  // "b" went with its widget
    // Positions follow the new order.
    h.window()->resize(200, 200);
    // Reused widgets must also be moved: "c" was the lowest and now has to be above "a".
    EXPECT_LT(after[0]->widget()->y(), after[1]->widget()->y());

    // A different key at the same single-child place is another element.
    h.renderer.render(ui::container<Msg>(ui::keyed<Msg>("one", ui::text("t"))));
    auto* box = dynamic_cast<ui::qt::ContainerNode*>(h.renderer.root_node());
    ASSERT_NE(box, nullptr);
    ui::qt::Node* first = box->content();
    first->widget()->setObjectName("widget of one");
    h.renderer.render(ui::container<Msg>(ui::keyed<Msg>("one", ui::text("u"))));
    // The same key with another text keeps the node and updates it.
    EXPECT_EQ(box->content(), first);
    h.renderer.render(ui::container<Msg>(ui::keyed<Msg>("two", ui::text("u"))));
    // The name set on the old widget is gone, which shows that the new key got a new widget, even
    // if it happens to have the same address.
    EXPECT_EQ(box->content()->widget()->objectName(), QString());
    EXPECT_EQ(ui_qt_test::nodes_of<ui::qt::TextNode>(h.window()).size(), 1);
}

}  // namespace keys_test
