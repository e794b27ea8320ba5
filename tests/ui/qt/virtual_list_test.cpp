#include <QAccessible>
#include <QLineEdit>

#include <climits>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/testing.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace virtual_list_test {

using ui_qt_test::QtTest;

using ui_qt_test::Typed;
using Msg = std::variant<Typed>;
using El = ui::Element<Msg>;

Msg typed(std::string text) { return Typed{std::move(text)}; }

using Harness = ui_qt_test::RenderHarness<Msg>;

// Row i: its label over a gap of one of five heights; row `with_input` holds an input.
// `key_calls` counts the row keys asked for.
El list_of(std::size_t count, bool anchor_end, std::size_t with_input = SIZE_MAX, std::string draft = {},
           std::size_t* key_calls = nullptr) {
    auto key = [key_calls](std::size_t i) {
        if (key_calls != nullptr) ++*key_calls;
        return "row" + std::to_string(i);
    };
    auto build = [with_input, draft](std::size_t i) -> El {
        El gap = ui::space(ui::Fill, ui::Fixed(float(10 + (i % 5) * 30)));
        if (i == with_input) {
            return ui::column<Msg>(ui::text("row " + std::to_string(i)).size(12),
                                   ui::keyed<Msg>("field", ui::text_input<Msg>("Note", draft).on_input(typed)))
                .width(ui::Fill);
        }
        return ui::column<Msg>(ui::text("row " + std::to_string(i)).size(12), std::move(gap)).width(ui::Fill);
    };
    return ui::virtual_list<Msg>(count, key, build).spacing(6).overscan(100).anchor_end(anchor_end);
}

ui::qt::VirtualListNode* list_node(QWidget* window) {
    auto lists = ui_qt_test::nodes_of<ui::qt::VirtualListNode>(window);
    return lists.size() == 1 ? lists.front() : nullptr;
}

std::string label_of(ui::qt::Node& row) {
    std::string out;
    for (auto* t : ui_qt_test::nodes_of<ui::qt::TextNode>(row.widget())) out += t->props().content;
    return out;
}

// The shown rows must be contiguous, in order, showing their own rows, spaced as asked and
// covering the whole view; returns the index of the row at the top of the view.
std::size_t check_view(ui::qt::VirtualListNode& list) {
    const auto rows = list.shown_rows();
    const int height = list.viewport()->height();
    EXPECT_FALSE(rows.empty());
    std::optional<std::size_t> top;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& [index, node] = rows[k];
        EXPECT_EQ(label_of(*node), "row " + std::to_string(index));
        const QRect r = node->widget()->geometry();
        if (k > 0) {
            EXPECT_EQ(index, rows[k - 1].first + 1);
            EXPECT_NEAR(r.top(), rows[k - 1].second->widget()->geometry().bottom() + 1 + 6, 1);
        }
        if (r.top() <= 0 && r.bottom() >= 0) top = index;
    }
    EXPECT_LE(rows.front().second->widget()->geometry().top(), 0);
    EXPECT_GE(rows.back().second->widget()->geometry().bottom() + 1, height);
    return top.value_or(SIZE_MAX);
}

TEST_F(QtTest, VirtualListShowsTheRowsInViewAfterScrolling) {
    Harness h;
    show(h.window(), QSize(400, 300));
    h.renderer.render(list_of(1000, false));
    ui::qt::VirtualListNode* list = list_node(h.window());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(check_view(*list), 0u);
    EXPECT_LT(list->shown_rows().size(), 30u) << "only rows near the view have widgets";
    EXPECT_LT(ui_qt_test::nodes_of<ui::qt::TextNode>(h.window()).size(), 30);

    // Scrolling to the end: the last row sits on the bottom edge.
    list->scroll_to(1e9);
    check_view(*list);
    ASSERT_EQ(list->shown_rows().back().first, 999u);
    EXPECT_EQ(list->shown_rows().back().second->widget()->geometry().bottom() + 1, list->viewport()->height());

    // Into the middle and back: each time a contiguous run covering the view.
    list->scroll_to(list->offset().y() / 2);
    const std::size_t middle = check_view(*list);
    EXPECT_GT(middle, 200u);
    EXPECT_LT(middle, 800u);
    list->scroll_to(list->offset().y() + 95);
    EXPECT_GT(check_view(*list), middle);
    list->scroll_to(0);
    EXPECT_EQ(check_view(*list), 0u);
    EXPECT_EQ(list->shown_rows().front().second->widget()->geometry().top(), 0);
    EXPECT_LT(list->shown_rows().size(), 30u) << "rows scrolled away lose their widgets";

    // A new pass keeps the offset and shows the new rows' content.
    list->scroll_to(5000);
    const double offset = list->offset().y();
    const std::size_t at = check_view(*list);
    h.renderer.render(list_of(1000, false));
    EXPECT_EQ(list_node(h.window()), list);
    EXPECT_EQ(list->offset().y(), offset);
    EXPECT_EQ(check_view(*list), at);
}

TEST_F(QtTest, VirtualListAnchoredAtTheEndFollowsNewRowsOnlyWhileAtTheEnd) {
    Harness h;
    show(h.window(), QSize(400, 300));
    h.renderer.render(list_of(500, true));
    ui::qt::VirtualListNode* list = list_node(h.window());
    ASSERT_NE(list, nullptr);
    check_view(*list);
    EXPECT_EQ(list->shown_rows().back().first, 499u) << "opens at the end";
    h.renderer.render(list_of(501, true));
    check_view(*list);
    EXPECT_EQ(list->shown_rows().back().first, 500u);
    EXPECT_EQ(list->shown_rows().back().second->widget()->geometry().bottom() + 1, list->viewport()->height());

    list->scroll_to(list->offset().y() - 2000);
    const std::size_t top = check_view(*list);
    h.renderer.render(list_of(502, true));
    EXPECT_EQ(check_view(*list), top) << "scrolled up: the view stays on its rows";
}

TEST_F(QtTest, VirtualListRowKeepsItsInputFocusAcrossPassesAndScrolling) {
    Harness h;
    show(h.window(), QSize(400, 300));
    h.renderer.render(list_of(1000, false, 3, "ab"));
    auto* field = h.window()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setCursorPosition(1);
    ASSERT_TRUE(field->hasFocus());

    // A pass with another row count and a new draft: the same field, focus and cursor.
    h.renderer.render(list_of(1001, false, 3, "aXb"));
    EXPECT_EQ(h.window()->findChild<QLineEdit*>(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "aXb");

    // Scrolled far away, the focused row keeps its widgets; passes there keep them too.
    ui::qt::VirtualListNode* list = list_node(h.window());
    ASSERT_NE(list, nullptr);
    list->scroll_to(1e9);
    h.renderer.render(list_of(1001, false, 3, "aXbc"));
    EXPECT_EQ(h.window()->findChild<QLineEdit*>(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "aXbc");
    const auto rows = list->shown_rows();
    EXPECT_EQ(rows.front().first, 3u);
    EXPECT_GT(rows[1].first, 900u) << "and only it, besides the rows in view";

    // Typing still reaches the application through the row's current element.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_D);
    ASSERT_FALSE(h.sent.empty());
    EXPECT_EQ(std::get<Typed>(h.sent.back()).text, "aXbcd");

    // Once the focus leaves, the row goes as it scrolls away.
    h.window()->setFocus();
    list->scroll_to(list->offset().y() - 10);
    EXPECT_EQ(h.window()->findChild<QLineEdit*>(), nullptr);
}

// The bottom of the list's content: the offset at its end plus the view.
double extent(ui::qt::VirtualListNode& list) {
    list.scroll_to(1e12);
    return list.offset().y() + list.viewport()->height();
}

TEST_F(QtTest, VirtualListKeepsMeasuredHeightsWhenRowsAreAppended) {
    Harness h;
    show(h.window(), QSize(400, 300));
    // Every row measured: the content's extent is exact.
    h.renderer.render(list_of(60, true));
    ui::qt::VirtualListNode* list = list_node(h.window());
    ASSERT_NE(list, nullptr);
    for (double y = 0;; y += 150) {
        list->scroll_to(y);
        if (list->offset().y() < y) break;
    }
    const double before = extent(*list);
    // One row more: the others keep their heights, so the extent grows by exactly that row.
    h.renderer.render(list_of(61, true));
    ASSERT_EQ(list_node(h.window()), list);
    check_view(*list);
    const auto rows = list->shown_rows();
    ASSERT_EQ(rows.back().first, 60u) << "anchored at the end, it follows the new row";
    EXPECT_EQ(rows.back().second->widget()->geometry().bottom() + 1, list->viewport()->height());
    EXPECT_NEAR(extent(*list), before + 6 + rows.back().second->widget()->height(), 1.0);

    // At 100,000 rows, a pass appending one asks for the keys of the rows measured, not of all.
    std::size_t keys = 0;
    h.renderer.render(list_of(100000, true, SIZE_MAX, {}, &keys));
    keys = 0;
    h.renderer.render(list_of(100001, true, SIZE_MAX, {}, &keys));
    check_view(*list);
    EXPECT_EQ(list->shown_rows().back().first, 100000u);
    EXPECT_LT(keys, 1000u);
}

// The list is the page's transcript: another page replaces it, and showing it again under the
// same key opens it on the row it was left on, or at its end when it was left there.
TEST_F(QtTest, VirtualListKeyedOpensWhereItWasLeftWhenShownAgain) {
    Harness h;
    show(h.window(), QSize(400, 300));
    auto page = [](std::string key, std::size_t count) { return ui::keyed<Msg>(std::move(key), list_of(count, true)); };
    auto away = [&] {
        h.renderer.render(ui::text("another page"));
        EXPECT_EQ(list_node(h.window()), nullptr);
    };

    h.renderer.render(page("t", 1000));
    list_node(h.window())->scroll_to(20000);
    const std::size_t top = check_view(*list_node(h.window()));
    ASSERT_GT(top, 100u);
    ASSERT_LT(top, 900u);
    auto top_edge = [&](ui::qt::VirtualListNode& list) {
        for (const auto& [index, node] : list.shown_rows())
            if (index == top) return node->widget()->geometry().top();
        return INT_MAX;
    };
    const int edge = top_edge(*list_node(h.window()));
    away();
    h.renderer.render(page("t", 1000));
    ASSERT_NE(list_node(h.window()), nullptr);
    EXPECT_EQ(check_view(*list_node(h.window())), top) << "the same row at the top";
    EXPECT_EQ(top_edge(*list_node(h.window())), edge) << "as far into it as before";

    // Another key has no place left: an anchored list opens at its end.
    h.renderer.render(page("u", 1000));
    EXPECT_EQ(list_node(h.window())->shown_rows().back().first, 999u);

    // Left at its end, it opens at its new end after rows came meanwhile.
    h.renderer.render(page("t", 1000));
    list_node(h.window())->scroll_to(1e12);
    away();
    h.renderer.render(page("t", 1005));
    check_view(*list_node(h.window()));
    EXPECT_EQ(list_node(h.window())->shown_rows().back().first, 1004u);

    // Left on a row the list no longer has: clamped to its end.
    list_node(h.window())->scroll_to(list_node(h.window())->offset().y() - 300);
    ASSERT_GT(check_view(*list_node(h.window())), 990u);
    away();
    h.renderer.render(page("t", 300));
    check_view(*list_node(h.window()));
    EXPECT_EQ(list_node(h.window())->shown_rows().back().first, 299u);
}

void collect_names(QAccessibleInterface* at, QStringList& out) {
    if (at == nullptr) return;
    if (at->role() == QAccessible::StaticText) out.push_back(at->text(QAccessible::Name));
    for (int i = 0; i < at->childCount(); ++i) collect_names(at->child(i), out);
}

TEST_F(QtTest, VirtualListExposesItsShownRowsAndReportsItsRowCount) {
    Harness h;
    show(h.window(), QSize(400, 300));
    h.renderer.render(ui::column<Msg>(ui::text("Transcript"), list_of(1000, false)).width(ui::Fill).height(ui::Fill));
    ui::qt::VirtualListNode* list = list_node(h.window());
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::List);
    ASSERT_NE(a11y->tableInterface(), nullptr);
    EXPECT_EQ(a11y->tableInterface()->rowCount(), 1000);
    EXPECT_EQ(a11y->tableInterface()->columnCount(), 1);

    // Reached from the window, the list's children are its shown rows, in order.
    QStringList names;
    collect_names(QAccessible::queryAccessibleInterface(h.window()), names);
    ASSERT_TRUE(names.contains("Transcript"));
    ASSERT_TRUE(names.contains("row 0"));
    EXPECT_FALSE(names.contains("row 500"));
    EXPECT_EQ(a11y->childCount(), int(list->shown_rows().size()));
    QStringList first;
    collect_names(a11y->child(0), first);
    EXPECT_EQ(first, QStringList{"row 0"});
    EXPECT_EQ(a11y->indexOfChild(a11y->child(1)), 1);
    EXPECT_NE(a11y->tableInterface()->cellAt(1, 0), nullptr);
    EXPECT_EQ(a11y->tableInterface()->cellAt(700, 0), nullptr);

    list->scroll_to(list->offset().y() + 500 * 66);
    names.clear();
    collect_names(a11y, names);
    EXPECT_FALSE(names.contains("row 0"));
    EXPECT_EQ(names.size(), a11y->childCount());
    const std::size_t top = check_view(*list);
    EXPECT_TRUE(names.contains(QString::fromStdString("row " + std::to_string(top))));
    EXPECT_EQ(a11y->tableInterface()->rowCount(), 1000);
}

TEST(VirtualListElement, TestHelpersSeeEveryRowBuiltOnce) {
    int builds = 0;
    El list = ui::virtual_list<Msg>(
        3, [](std::size_t i) { return std::to_string(i); },
        [&builds](std::size_t i) -> El {
            ++builds;
            return ui::text("row " + std::to_string(i));
        });
    EXPECT_EQ(ui::testing::texts(list), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
    EXPECT_EQ(ui::testing::texts(list), (std::vector<std::string>{"row 0", "row 1", "row 2"}));
    EXPECT_EQ(builds, 3);
}

}  // namespace virtual_list_test
