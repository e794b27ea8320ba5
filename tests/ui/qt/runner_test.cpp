#include <QThread>

#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/runner.hpp"

namespace {

using ui_qt_test::QtTest;

struct SetTab {
    int tab = 0;
};
struct Ping {};
struct StartWork {};
struct WorkDone {
    std::thread::id ran_on;
};
using Msg = std::variant<SetTab, Ping, StartWork, WorkDone>;

// A small application: a tab that names the title, a light flag, and one background job.
struct TabsApp {
    using Message = Msg;

    int tab = 0;
    bool light = false;
    int updates = 0;
    std::optional<std::thread::id> worker_thread;
    std::optional<std::thread::id> result_handled_on;

    std::optional<ui::Task<Msg>> update(Msg message) {
        ++updates;
        if (auto* set = std::get_if<SetTab>(&message)) {
            tab = set->tab;
        } else if (std::holds_alternative<StartWork>(message)) {
            return ui::Task<Msg>([] { return Msg(WorkDone{std::this_thread::get_id()}); });
        } else if (auto* done = std::get_if<WorkDone>(&message)) {
            worker_thread = done->ran_on;
            result_handled_on = std::this_thread::get_id();
        }
        return std::nullopt;
    }
    ui::Element<Msg> view() const {
        return ui::column<Msg>(ui::text("Tab " + std::to_string(tab)),
                               ui::button<Msg>(ui::text("Next")).on_press(SetTab{tab + 1}));
    }
    std::string title() const { return tab % 2 == 0 ? "varnock · Chat" : "varnock · Sessions"; }
    ui::qt::Theme theme() const { return light ? ui::qt::Theme::Light : ui::qt::Theme::Dark; }
};

auto make_runner() {
    return ui::qt::Runner<TabsApp>::create(ui::qt::WindowSettings{.application_id = "kivo-test", .width = 640, .height = 480},
                                           [] { return std::pair{TabsApp{}, std::vector<ui::Task<Msg>>{}}; });
}

TEST_F(QtTest, RunnerSetsTheWindowTextOnlyWhenTheTitleChanges) {
    auto runner = make_runner();
    ASSERT_TRUE(runner.has_value()) << runner.error().describe();
    auto& r = **runner;
    EXPECT_EQ(r.window().windowTitle(), QString("varnock · Chat"));
    EXPECT_EQ(r.title_updates(), 1u);
    EXPECT_EQ(r.window().size(), QSize(640, 480));

    // Several messages in one batch: one title comparison, at most one change.
    r.post(SetTab{1});
    r.post(SetTab{2});
    r.post(SetTab{3});
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().updates == 3; }));
    EXPECT_EQ(r.batches(), 1u);
    EXPECT_EQ(r.window().windowTitle(), QString("varnock · Sessions"));
    EXPECT_EQ(r.title_updates(), 2u);

    r.post(Ping{});  // same title again: the window text is left alone
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().updates == 4; }));
    EXPECT_EQ(r.title_updates(), 2u);

    r.post(SetTab{4});
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().updates == 5; }));
    EXPECT_EQ(r.window().windowTitle(), QString("varnock · Chat"));
    EXPECT_EQ(r.title_updates(), 3u);
}

TEST_F(QtTest, RunnerRunsATaskOnThePoolAndHandlesItsMessageOnTheMainThread) {
    auto runner = make_runner();
    ASSERT_TRUE(runner.has_value());
    auto& r = **runner;
    EXPECT_GE(r.worker_count(), 1u);
    EXPECT_EQ(r.worker_count(), std::size_t(std::max(1, QThread::idealThreadCount())));
    r.post(StartWork{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().result_handled_on.has_value(); }, 5000));
    EXPECT_NE(*r.app().worker_thread, std::this_thread::get_id());
    EXPECT_EQ(*r.app().result_handled_on, std::this_thread::get_id());
}

TEST_F(QtTest, RunnerStartsTheInitialTaskAndRendersEachBatch) {
    auto runner = ui::qt::Runner<TabsApp>::create(ui::qt::WindowSettings{}, [] {
        return std::pair{TabsApp{}, ui::Task<Msg>([] { return Msg(WorkDone{std::this_thread::get_id()}); })};
    });
    ASSERT_TRUE(runner.has_value());
    auto& r = **runner;
    EXPECT_EQ(r.window().size(), QSize(1440, 900));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().result_handled_on.has_value(); }, 5000));

    // A press on the rendered button goes through update and the next view.
    r.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.window()));
    auto buttons = ui_qt_test::nodes_of<ui::qt::ButtonNode>(&r.window());
    ASSERT_EQ(buttons.size(), 1);
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().tab == 1; }));
    const auto* text = ui_qt_test::nodes_of<ui::qt::TextNode>(&r.window()).front();
    EXPECT_EQ(text->props().content, "Tab 1");
}

TEST_F(QtTest, RunnerAppliesTheThemePalette) {
    auto runner = make_runner();
    ASSERT_TRUE(runner.has_value());
    EXPECT_EQ((*runner)->window().palette().color(QPalette::Window), QColor(0x20, 0x22, 0x25));
}

}  // namespace
