/*
 * Renders a page made of a lazy list above a plain input and checks when the list is built again
 * and when its widgets are simply kept. Page holds the application's state: a test changes it,
 * calls view() for a new tree and gives that to the harness's renderer, then reads the widgets,
 * the renderer's counters and the page's own build count. The list's builder runs during the
 * render and not inside view(), so build counts are read after a render. The last test needs no
 * window and reads the element tree alone.
 */
#include <QLineEdit>

#include <string>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/testing.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace lazy_test {

using ui_qt_test::QtTest;

using ui_qt_test::Typed;
struct Opened {
    int row = 0;
    friend bool operator==(const Opened&, const Opened&) = default;
};
using Msg = std::variant<Typed, Opened>;
using El = ui::Element<Msg>;

Msg typed(std::string text) { return Typed{std::move(text)}; }

using Harness = ui_qt_test::RenderHarness<Msg>;

// A page of a long list of rows (lazy, keyed by the rows) above an input (not lazy).
struct Page {
    std::vector<std::string> rows;
    std::string draft;
    // Runs of list_of_rows() so far, direct calls included; a pass that skips the lazy subtree
    // leaves it unchanged.
    int builds = 0;

    El list_of_rows() {
        ++builds;
        std::vector<El> items;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            items.push_back(ui::button<Msg>(ui::text(rows[i])).on_press(Opened{int(i)}));
        }
        return ui::column<Msg>(std::move(items)).spacing(4).width(ui::Fill);
    }

    // The builder captures this page, so the page must outlive the trees made from it. Both forms
    // compare rows as their key; draft is no part of it, so typing alone does not make the list
    // stale.
    El view(bool borrowed) {
        El list = borrowed ? ui::lazy_ref<Msg>(rows, [this] { return list_of_rows(); })
                           : ui::lazy<Msg>(rows, [this] { return list_of_rows(); });
        return ui::column<Msg>(std::move(list), ui::keyed<Msg>("input", ui::text_input<Msg>("Message", draft).on_input(typed)))
            .spacing(8)
            .width(ui::Fill);
    }
};

std::vector<std::string> shown_texts(QWidget* window) {
    std::vector<std::string> out;
    for (auto* node : ui_qt_test::nodes_of<ui::qt::TextNode>(window)) out.push_back(node->props().content);
    // Sorted so that the result does not depend on the order in which widgets are found. Capitals
    // sort before small letters, which is why "BETA" leads the expected list.
    std::ranges::sort(out);
    return out;
}

TEST_F(QtTest, LazySubtreeIsSkippedWhileItsKeyIsEqualAndRebuiltWhenItDiffers) {
    for (const bool borrowed : {false, true}) {
        SCOPED_TRACE(borrowed ? "borrowed key" : "copied key");
        Harness h;
        show(h.window(), QSize(400, 600));
        Page page{{"alpha", "beta", "gamma"}, "", 0};
        h.renderer.render(page.view(borrowed));
        ASSERT_EQ(page.builds, 1);
        const auto buttons = ui_qt_test::nodes_of<ui::qt::ButtonNode>(h.window());
        ASSERT_EQ(buttons.size(), 3);

        // Keystrokes in the input: the list is neither built, reconciled nor laid out again.
        for (const char* draft : {"h", "he", "hel"}) {
            page.draft = draft;
            // The counters run on from pass to pass, so each keystroke is measured as a difference
            // from the values before it.
            const std::size_t layouts = h.renderer.layouts_computed();
            const std::size_t skips = h.renderer.lazy_skips();
            h.renderer.render(page.view(borrowed));
            EXPECT_EQ(page.builds, 1) << draft;
            EXPECT_EQ(h.renderer.lazy_skips(), skips + 1) << draft;
            EXPECT_LE(h.renderer.layouts_computed() - layouts, 3u) << "the input and its column, not the rows";
        }
        EXPECT_EQ(ui_qt_test::nodes_of<ui::qt::ButtonNode>(h.window()), buttons) << "the same widgets";
        // The kept widgets still send the messages of the subtree they show.
        buttons[0]->press();
        buttons[2]->press();
        EXPECT_EQ(h.sent.size(), 2u);

        // Equal rows in another vector are the same key; another row is not.
        page.rows = std::vector<std::string>{"alpha", "beta", "gamma"};
        h.renderer.render(page.view(borrowed));
        EXPECT_EQ(page.builds, 1);
        page.rows[1] = "BETA";
        h.renderer.render(page.view(borrowed));
        EXPECT_EQ(page.builds, 2);
        EXPECT_EQ(shown_texts(h.window()), (std::vector<std::string>{"BETA", "alpha", "gamma"}));
        page.rows.push_back("delta");
        h.renderer.render(page.view(borrowed));
        EXPECT_EQ(page.builds, 3);
        EXPECT_EQ(ui_qt_test::nodes_of<ui::qt::ButtonNode>(h.window()).size(), 4);
        ASSERT_NE(h.window()->findChild<QLineEdit*>(), nullptr);
    }
}

TEST_F(QtTest, LazySubtreeIsRebuiltWhenTheThemeChanges) {
    Harness h;
    show(h.window(), QSize(400, 600));
    Page page{{"one"}, "", 0};
    h.renderer.render(page.view(false));
    // The rows stay equal here, so a second build can only come from the theme. The fixture's
    // TearDown sets the flag back for the next test.
    ui::THEME_IS_LIGHT = 1;  // views read the palette while building
    h.renderer.render(page.view(false));
    EXPECT_EQ(page.builds, 2);
    h.renderer.render(page.view(false));
    EXPECT_EQ(page.builds, 2);
}

TEST_F(QtTest, InputBesideALazySubtreeKeepsFocusAndCursor) {
    Harness h;
    show(h.window(), QSize(400, 600));
    Page page{{"one", "two"}, "abc", 0};
    h.renderer.render(page.view(true));
    QLineEdit* field = h.window()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setCursorPosition(1);
    page.draft = "aXbc";
    // With both the key and the draft changed, the input has to keep its widget while its
    // neighbour is rebuilt, which is harder than beside a skipped list.
    page.rows.push_back("three");  // the lazy list is rebuilt in the same pass
    h.renderer.render(page.view(true));
    EXPECT_EQ(h.window()->findChild<QLineEdit*>(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "aXbc");
    EXPECT_EQ(page.builds, 2);
}

TEST_F(QtTest, LazyElementTakesThePlaceOfAPlainOneAndBack) {
    Harness h;
    show(h.window(), QSize(400, 600));
    Page page{{"one"}, "", 0};
    h.renderer.render(page.list_of_rows());
    h.renderer.render(page.view(false));
    h.renderer.render(page.list_of_rows());
    EXPECT_EQ(shown_texts(h.window()), (std::vector<std::string>{"one"}));
    h.renderer.render(page.view(false));
    h.renderer.render(page.view(false));
    EXPECT_EQ(shown_texts(h.window()), (std::vector<std::string>{"one"}));
    // Traced by pass: plain 1, lazy 2, plain 3, lazy 4. The fifth render finds an equal key from
    // the fourth and builds nothing.
    EXPECT_EQ(page.builds, 4) << "a plain element at the lazy one's place leaves nothing to compare with";
}

TEST(LazyElement, TestHelpersSeeItsContent) {
    Page page{{"first", "second"}, "", 0};
    // view() only stores the builder. The first texts() call has to look inside and so runs it,
    // and the second reads the result already held.
    const El tree = page.view(false);
    EXPECT_EQ(page.builds, 0) << "built on first use";
    EXPECT_EQ(ui::testing::texts(tree), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(page.builds, 1);
    EXPECT_EQ(ui::testing::texts(tree).size(), 2u);
    EXPECT_EQ(page.builds, 1) << "kept once built";
}

}  // namespace lazy_test
