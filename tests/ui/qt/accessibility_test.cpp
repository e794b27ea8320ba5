/*
 * Drives rendered widgets through Qt's accessibility interfaces and the keyboard, the way a screen
 * reader or a keyboard user would. A test renders an element tree through the harness, shows the
 * window, finds an interface by role and name, acts on it, and then looks at the messages
 * collected in `sent`. Several tests render a second tree and go on using the interfaces found
 * before it, so they also check that widgets are updated in place. The tab order test inserts a
 * control between existing ones.
 */
#include <QAccessible>
#include <QLineEdit>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/renderer.hpp"

namespace {

using ui_qt_test::QtTest;

// The id tells which button sent the message.
struct Pressed {
    int id = 0;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Toggled {
    bool on = false;
    friend bool operator==(const Toggled&, const Toggled&) = default;
};
using ui_qt_test::Typed;
using Msg = std::variant<Pressed, Toggled, Typed>;
using El = ui::Element<Msg>;

Msg toggled(bool on) { return Toggled{on}; }
// The message holds the whole text of the input after the edit, not just the part that changed.
Msg typed(std::string text) { return Typed{std::move(text)}; }

using Harness = ui_qt_test::RenderHarness<Msg>;

// "Discard" has no press message on purpose: that is what makes a button disabled.
El form() {
    return ui::column<Msg>(ui::text("Model settings").size(14),
                           ui::text_input<Msg>("Base URL", "https://example.test").on_input(typed),
                           ui::row<Msg>(ui::button<Msg>(ui::text("Save")).on_press(Pressed{1}),
                                        ui::button<Msg>(ui::text("Discard"))),
                           ui::checkbox<Msg>("Use proxy", false).on_toggle(toggled))
        .spacing(8)
        .padding(ui::Padding(10));
}

// The first interface below `root` (depth first) that satisfies `match`, or null.
QAccessibleInterface* find(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& match) {
    // Covers a window without an interface and also a null child, because the recursion passes
    // root->child(i) on unchecked.
    if (root == nullptr) {
        return nullptr;
    }
    if (match(root)) {
        return root;
    }
    // A parent is tested before its children and children in index order, so with several matches
    // the first in that order wins.
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = find(root->child(i), match)) {
            return found;
        }
    }
    return nullptr;
}

// The name must match exactly. The lambda captures the arguments by reference, which is fine
// because it is only used during this call. Qt owns the interface returned, so callers must not
// delete it.
QAccessibleInterface* find(QWidget* window, QAccessible::Role role, const QString& name) {
    return find(QAccessible::queryAccessibleInterface(window),
                [&](QAccessibleInterface* i) { return i->role() == role && i->text(QAccessible::Name) == name; });
}

TEST_F(QtTest, AssistiveToolsReadLabelsFindInputsByPlaceholderAndPressButtons) {
    Harness h;
    // The tree is rendered before the window is shown, and both come before the search, which
    // needs the widgets to exist.
    h.renderer.render(form());
    show(h.window(), {400, 300});

    QAccessibleInterface* label = find(h.window(), QAccessible::StaticText, "Model settings");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->state().readOnly);

    QAccessibleInterface* input = find(h.window(), QAccessible::EditableText, "Base URL");
    ASSERT_NE(input, nullptr);
    // The placeholder serves as the input's name, which leaves Value for the text it holds.
    EXPECT_EQ(input->text(QAccessible::Value), QString("https://example.test"));

    QAccessibleInterface* save = find(h.window(), QAccessible::Button, "Save");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(save->actionInterface(), nullptr);
    EXPECT_FALSE(save->state().disabled);
    EXPECT_TRUE(save->state().focusable);
    save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The message is expected as soon as doAction() returns, without running the event loop.
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Pressed{1}));

    // A button without a message says it is disabled and does nothing when pressed.
    QAccessibleInterface* discard = find(h.window(), QAccessible::Button, "Discard");
    ASSERT_NE(discard, nullptr);
    EXPECT_TRUE(discard->state().disabled);
    // A disabled button still has an action interface, but the list of actions it offers is empty.
    EXPECT_TRUE(discard->actionInterface()->actionNames().isEmpty());
    // The press is forced although it isn't offered. The count must stay at the 1 left by "Save".
    discard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(h.sent.size(), 1u);

    QAccessibleInterface* proxy = find(h.window(), QAccessible::CheckBox, "Use proxy");
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->state().checkable);
    EXPECT_FALSE(proxy->state().checked);
    proxy->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(h.sent.size(), 2u);
    // Toggling a box shown as unchecked sends the new state, true.
    EXPECT_EQ(h.sent[1], Msg(Toggled{true}));
}

TEST_F(QtTest, TextSetByAnAssistiveToolIsAnEditAndTheViewsOwnValueIsNot) {
    Harness h;
    h.renderer.render(form());
    show(h.window(), {400, 300});
    QAccessibleInterface* input = find(h.window(), QAccessible::EditableText, "Base URL");
    ASSERT_NE(input, nullptr);
    // Text set from outside the view counts as typing, so it must reach on_input and send one
    // message.
    input->setText(QAccessible::Value, "https://spoken.test");
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Typed{"https://spoken.test"}));

    // The view answering with that value, or another one, sends nothing back.
    h.renderer.render(form());
    // The form's own value replaces the spoken text in the same widget. If that change were
    // reported as an edit too, `sent` would grow to 2, and a view that answers each edit could go
    // round in a loop.
    EXPECT_EQ(input->text(QAccessible::Value), QString("https://example.test"));
    EXPECT_EQ(h.sent.size(), 1u);
}

TEST_F(QtTest, AccessibleNamesAndStatesFollowTheLatestTree) {
    Harness h;
    // In this first tree the button has no press message. The second tree has the same shape, with
    // a new text, a press message and a checked box.
    h.renderer.render(ui::column<Msg>(ui::text("3 sessions"), ui::button<Msg>(ui::row<Msg>(ui::text("Open"), ui::text("chat"))),
                                      ui::checkbox<Msg>("Pinned", false).on_toggle(toggled)));
    QAccessibleInterface* count = find(h.window(), QAccessible::StaticText, "3 sessions");
    QAccessibleInterface* open = find(h.window(), QAccessible::Button, "Open chat");  // the texts inside, joined
    QAccessibleInterface* pinned = find(h.window(), QAccessible::CheckBox, "Pinned");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(pinned, nullptr);
    EXPECT_TRUE(open->state().disabled);
    // The texts inside are told through the button's name, so they must not show up again as
    // children.
    EXPECT_EQ(open->childCount(), 0);

    h.renderer.render(ui::column<Msg>(ui::text("4 sessions"), ui::button<Msg>(ui::row<Msg>(ui::text("Open"), ui::text("chat"))).on_press(Pressed{7}),
                                      ui::checkbox<Msg>("Pinned", true).on_toggle(toggled)));
    // These interfaces were found before the second render. They follow it only if the widgets
    // were kept and updated rather than replaced.
    EXPECT_EQ(count->text(QAccessible::Name), QString("4 sessions"));
    EXPECT_FALSE(open->state().disabled);
    EXPECT_TRUE(pinned->state().checked);
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Pressed{7}));
}

// Each child has a key, so the others keep their widgets when "middle" is inserted between them.
El toolbar(bool with_middle) {
    auto row = ui::row<Msg>().spacing(4);
    row.children.push_back(ui::keyed<Msg>("first", ui::button<Msg>(ui::text("First")).on_press(Pressed{1})));
    if (with_middle) {
        row.children.push_back(ui::keyed<Msg>("middle", ui::checkbox<Msg>("Middle", false).on_toggle(toggled)));
    }
    // Sits between two active controls without a press message, so Tab has something to skip.
    row.children.push_back(ui::keyed<Msg>("disabled", ui::button<Msg>(ui::text("Off"))));
    row.children.push_back(ui::keyed<Msg>("last", ui::button<Msg>(ui::text("Last")).on_press(Pressed{3})));
    return row;
}

// Gives an empty string when nothing has the focus or the focused widget has no interface, so a
// lost focus shows up as a failed comparison and not as a crash.
QString focused_name() {
    QWidget* w = QApplication::focusWidget();
    QAccessibleInterface* i = w != nullptr ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return i != nullptr ? i->text(QAccessible::Name) : QString();
}

TEST_F(QtTest, TabVisitsButtonsAndCheckboxesInReadingOrderAndSpaceOrEnterActivates) {
    Harness h;
    // Qt's default tab order follows the creation of widgets. Rendering without the middle control
    // first makes the two orders differ, so the test passes only if the order is taken from the
    // tree.
    h.renderer.render(toolbar(false));
    show(h.window(), {500, 100});
    h.renderer.render(toolbar(true));  // the checkbox's widget is created after the others

    QAccessibleInterface* first = find(h.window(), QAccessible::Button, "First");
    ASSERT_NE(first, nullptr);
    first->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    ASSERT_EQ(focused_name(), QString("First"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused_name(), QString("Middle"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], Msg(Toggled{true}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the disabled button is skipped
    EXPECT_EQ(focused_name(), QString("Last"));
    // Space, Return and the keypad's Enter each press the button once, which brings the count from
    // 1 to 4.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    ASSERT_EQ(h.sent.size(), 4u);
    EXPECT_EQ(h.sent[1], Msg(Pressed{3}));
    EXPECT_EQ(h.sent[3], Msg(Pressed{3}));
    // Going backwards has to skip the disabled button as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focused_name(), QString("Middle"));

    // Space pressed on a button and released after it lost the focus sends nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(focused_name(), QString("First"));
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // focusWidget() is asked again here, so the release goes to the checkbox that Tab moved to.
    // That one never saw the press and must not toggle, and the button that did must not fire.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(h.sent.size(), 4u);
}

}  // namespace
