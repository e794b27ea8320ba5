/*
 * Drives real windows through the Qt event loop with a small application, TabsApp, and checks the
 * window and the application state afterwards. Posted messages, clicks on rendered buttons and
 * results of background tasks all end up in TabsApp::update, and view, title and theme then read
 * the state it changed. Messages are handled only while events are being processed, so the tests
 * wait on a condition instead of reading state right after a post. Two tests build the runner in
 * steps, where prepare, warm and paint_off_screen come before start supplies the state. The last
 * two tests use the worker pool directly, without a window.
 */
#include <QBackingStore>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/runner.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace runner_test {

using ui_qt_test::QtTest;

struct SetTab {
    int tab = 0;
};
struct Ping {};
struct StartWork {};
struct WorkDone {
    // Filled in by the job itself, so it names the thread that ran the job, not the one that later
    // handles this message.
    std::thread::id ran_on;
};
using Msg = std::variant<SetTab, Ping, StartWork, WorkDone>;

// A small application: a tab that names the title, a light flag, and one background job.
struct TabsApp {
    using Message = Msg;
    using Task = ui::Task<Msg>;
    using Services = ui::NoServices;

    int tab = 0;
    bool light = false;
    // Counts every message, Ping included, so a test can wait for a message that changes nothing
    // else.
    int updates = 0;
    std::optional<std::thread::id> worker_thread;
    // Set last in the same update call as worker_thread, so once this has a value the other has
    // one too.
    std::optional<std::thread::id> result_handled_on;

    // Only StartWork returns a follow-up task. Ping matches no branch and leaves nothing but the
    // raised counter.
    std::optional<ui::Task<Msg>> update(Msg message) {
        ++updates;
        if (auto* set = std::get_if<SetTab>(&message)) {
            tab = set->tab;
        } else if (std::holds_alternative<StartWork>(message)) {
            // The thread id is read when the job runs, not when the task is made here, so it shows
            // where the runner executed it.
            return ui::Task<Msg>([] { return Msg(WorkDone{std::this_thread::get_id()}); });
        } else if (auto* done = std::get_if<WorkDone>(&message)) {
            worker_thread = done->ran_on;
            result_handled_on = std::this_thread::get_id();
        }
        return std::nullopt;
    }
    // The button carries the tab worked out when the view was built: at tab 0 a press sends
    // SetTab{1}, and it takes a new view before a press can send SetTab{2}.
    ui::Element<Msg> view() const {
        return ui::column<Msg>(ui::text("Tab " + std::to_string(tab)),
                               ui::button<Msg>(ui::text("Next")).on_press(SetTab{tab + 1}));
    }
    // Depends only on whether the tab is even, so the tab can change while the title stays: 1 and
    // 3 share one title, 0 and 4 the other.
    std::string title() const { return tab % 2 == 0 ? "varnock · Chat" : "varnock · Sessions"; }
    ui::qt::Theme theme() const { return light ? ui::qt::Theme::Light : ui::qt::Theme::Dark; }
};

// Yields either a runner or an error, so callers check has_value() before dereferencing. The
// initial state comes with an empty task list, which means `updates` stays 0 until a test sends
// something.
auto make_runner() {
    return ui::qt::Runner<TabsApp>::create(ui::qt::WindowSettings{.application_id = "kivo-test", .width = 640, .height = 480},
                                           [] { return std::pair{TabsApp{}, std::vector<ui::Task<Msg>>{}}; });
}

TEST_F(QtTest, RunnerSetsTheWindowTextOnlyWhenTheTitleChanges) {
    auto runner = make_runner();
    ASSERT_TRUE(runner.has_value()) << runner.error().describe();
    auto& r = **runner;
    EXPECT_EQ(r.window().windowTitle(), QString("varnock · Chat"));
    // Setting the first title during creation already counts as one update; the later counts build
    // on this 1.
    EXPECT_EQ(r.title_updates(), 1u);
    EXPECT_EQ(r.window().size(), QSize(640, 480));

    // Several messages in one batch: one title comparison, at most one change.
    r.post(SetTab{1});
    r.post(SetTab{2});
    r.post(SetTab{3});
    // The three posts are made before the event loop gets to run, so they are all waiting when it
    // does and are taken as one batch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().updates == 3; }));
    EXPECT_EQ(r.batches(), 1u);
    EXPECT_EQ(r.window().windowTitle(), QString("varnock · Sessions"));
    // Compared after each message, the title would have flipped for tabs 1, 2 and 3, giving 4.
    // Compared once per batch, it goes from tab 0 to tab 3 in a single change, giving 2.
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
    // Waits up to five seconds for the job to finish and its message to be handled; the assertion
    // also guards the two optionals dereferenced below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.app().result_handled_on.has_value(); }, 5000));
    EXPECT_NE(*r.app().worker_thread, std::this_thread::get_id());
    EXPECT_EQ(*r.app().result_handled_on, std::this_thread::get_id());
}

TEST_F(QtTest, RunnerStartsTheInitialTaskAndRendersEachBatch) {
    // Here the initial work is a single task instead of a vector, and the settings are left at
    // their defaults, which give the 1440 by 900 window checked below.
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
    // The button's label is a text node as well; the column's own label comes before it, so
    // front() is the one showing the tab.
    const auto* text = ui_qt_test::nodes_of<ui::qt::TextNode>(&r.window()).front();
    EXPECT_EQ(text->props().content, "Tab 1");
}

// A runner warmed before its state: the warm widgets of the same kind are reused by the first
// view, which shows the state; what they sent before the state existed never reaches update.
TEST_F(QtTest, RunnerWarmedBeforeItsStateShowsTheStatesFirstViewAndDropsWhatTheWarmWidgetsSent) {
    auto runner = ui::qt::Runner<TabsApp>::prepare(ui::qt::WindowSettings{.application_id = "kivo-test", .width = 640, .height = 480});
    ASSERT_TRUE(runner.has_value()) << runner.error().describe();
    auto& r = **runner;
    EXPECT_EQ(r.window().size(), QSize(640, 480));
    EXPECT_FALSE(r.window().isVisible());
    EXPECT_TRUE(r.window().testAttribute(Qt::WA_WState_Created)) << "the native window exists before the state";

    // Has the same shape as TabsApp::view, a column of a text and a button, which is what lets
    // start() reuse these widgets. Tab 7 is a value the rest of the test never produces, so it
    // would stand out if it reached the state.
    r.warm(ui::column<Msg>(ui::text("warming"), ui::button<Msg>(ui::text("Next")).on_press(SetTab{7})), ui::qt::Theme::Light);
    r.paint_off_screen();
    const auto warm_texts = ui_qt_test::nodes_of<ui::qt::TextNode>(&r.window());
    ASSERT_EQ(warm_texts.size(), 2);
    auto warm_buttons = ui_qt_test::nodes_of<ui::qt::ButtonNode>(&r.window());
    ASSERT_EQ(warm_buttons.size(), 1);
    // Sends SetTab{7} while there is no application to receive it; the checks after start() show
    // that it is dropped, not held back for later.
    QTest::mouseClick(warm_buttons.front(), Qt::LeftButton);

    r.start([] { return std::pair{TabsApp{}, std::vector<ui::Task<Msg>>{}}; });
    EXPECT_EQ(r.window().windowTitle(), QString("varnock · Chat"));
    EXPECT_EQ(r.window().palette().color(QPalette::Window), QColor(0x20, 0x22, 0x25)) << "the state's theme, not the warm one";
    const auto texts = ui_qt_test::nodes_of<ui::qt::TextNode>(&r.window());
    ASSERT_EQ(texts.size(), 2);
    // Compares node pointers, so a rebuilt widget with the same content would fail here.
    EXPECT_EQ(texts, warm_texts) << "the same widgets, updated in place";
    EXPECT_EQ(ui_qt_test::nodes_of<ui::qt::ButtonNode>(&r.window()), warm_buttons);
    std::vector<std::string> shown;
    for (const auto* text : texts) shown.push_back(text->props().content);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Tab 0"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "warming"), shown.end());

    // Gives any message still queued a chance to arrive before the counters are read; without
    // this, a late delivery would go unnoticed.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(r.app().updates, 0);
    EXPECT_EQ(r.app().tab, 0);
}

// The warm frame is painted into the hidden window's own store, whole or stopped after its
// first band; once the state's first view is shown, the exposed frame is the state's (dark) and
// nothing of the warm one is left.
TEST_F(QtTest, RunnerPaintedOffScreenShowsOnlyTheStatesFrameOnceExposed) {
    const QColor state_background(0x20, 0x22, 0x25);
    struct Case {
        const char* name;
        int stop_at_call;  // `stop` says so from this call on (0: never)
    };
    for (const Case& c : {Case{"whole", 0}, Case{"stopped after the first band", 2}}) {
        SCOPED_TRACE(c.name);
        auto runner = ui::qt::Runner<TabsApp>::prepare(ui::qt::WindowSettings{.application_id = "kivo-test", .width = 640, .height = 480});
        ASSERT_TRUE(runner.has_value()) << runner.error().describe();
        auto& r = **runner;
        // What the store holds, which is what the offscreen platform shows.
        const auto grab = [&] {
            const auto* image = dynamic_cast<const QImage*>(r.window().backingStore()->paintDevice());
            return image != nullptr ? image->copy() : QImage();
        };

        r.warm(ui::column<Msg>(ui::text("warming")), ui::qt::Theme::Light);
        int calls = 0;
        // With stop_at_call 2, the first call returns false and one band is painted, then the
        // second returns true and painting ends. With 0 it never stops.
        r.paint_off_screen([&] { return ++calls >= c.stop_at_call && c.stop_at_call != 0; });
        if (c.stop_at_call != 0) {
            EXPECT_EQ(calls, c.stop_at_call) << "no band is painted once it says stop";
        }
        const QImage warm = grab();
        ASSERT_EQ(warm.size(), QSize(640, 480)) << "the store is made at the window's size";
        const QColor warm_background = warm.pixelColor(639, 0);  // the toolkit's own: no state, no theme yet
        // The two backgrounds must differ, or counting leftover warm pixels further down would
        // prove nothing.
        ASSERT_NE(warm_background, state_background);
        // The bottom corner is checked only for the whole frame, since a stopped one need not have
        // reached it.
        if (c.stop_at_call == 0) {
            EXPECT_EQ(warm.pixelColor(639, 479), warm_background);
        }
        EXPECT_FALSE(r.window().isVisible());

        r.start([] { return std::pair{TabsApp{}, std::vector<ui::Task<Msg>>{}}; });
        r.window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.window()));
        QApplication::processEvents();
        const QImage shown = grab();
        ASSERT_EQ(shown.size(), QSize(640, 480));
        int warm_pixels = 0;
        // Samples every fourth pixel both ways, 160 by 120 points, enough to catch a band left
        // over from the warm frame.
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4) warm_pixels += shown.pixelColor(x, y) == warm_background ? 1 : 0;
        EXPECT_EQ(warm_pixels, 0);
        EXPECT_EQ(shown.pixelColor(639, 479), state_background);
        EXPECT_EQ(shown.pixelColor(639, 0), state_background);
    }
}

TEST_F(QtTest, RunnerAppliesTheThemePalette) {
    auto runner = make_runner();
    ASSERT_TRUE(runner.has_value());
    EXPECT_EQ((*runner)->window().palette().color(QPalette::Window), QColor(0x20, 0x22, 0x25));
}


TEST_F(QtTest, ClosingTheWindowEndsTheLoop) {
    auto runner = make_runner();
    ASSERT_TRUE(runner.has_value());
    QWidget& window = (*runner)->window();
    QTimer::singleShot(50, &window, [&window] { window.close(); });
    bool stopped_by_guard = false;
    // Keeps a failure from hanging the suite: if closing the window does not end the loop, after
    // ten seconds the guard ends it with code 1, which fails both checks below.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stopped_by_guard = true;
        QApplication::exit(1);
    });
    guard.start(10'000);
    EXPECT_EQ((*runner)->exec(), 0);
    EXPECT_FALSE(stopped_by_guard);
}

TEST(WorkerPool, AtLeastOneWorkerAndUnstartedJobsAreDroppedOnDestruction) {
    // A requested size of 0 is raised to 1. The rest of the test relies on exactly one worker:
    // while the first job blocks it, the ten others can only queue.
    auto pool = ui::qt::WorkerPool::create(0);
    ASSERT_TRUE(pool.has_value());
    EXPECT_EQ((*pool)->size(), 1u);
    EXPECT_GE(ui::qt::WorkerPool::default_size(), 1u);

    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool release = false;
    std::atomic<int> ran{0};
    (*pool)->submit([&] {
        std::unique_lock lock(mutex);
        started = true;
        cv.notify_all();
        // Waiting releases the mutex, which lets the test thread see `started` and the releaser
        // set `release`.
        cv.wait(lock, [&] { return release; });
        ++ran;
    });
    for (int i = 0; i < 10; ++i) {
        (*pool)->submit([&] { ++ran; });
    }
    {
        std::unique_lock lock(mutex);
        // Destroying the pool before the first job has begun could drop that job too, and `ran`
        // would end at 0.
        cv.wait(lock, [&] { return started; });
    }
    // The release has to come from another thread because this one blocks in reset(). The 50 ms
    // delay lets the destruction begin while the ten jobs are still queued.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(mutex);
        release = true;
        cv.notify_all();
    });
    pool->reset();  // waits for the running job, drops the ten queued ones
    releaser.join();
    // Only the blocked job counted; had the queued ones run as well, this would be 11.
    EXPECT_EQ(ran.load(), 1);
}

TEST(WorkerPool, JobsRunOnWorkerThreads) {
    auto pool = ui::qt::WorkerPool::create(3);
    ASSERT_TRUE(pool.has_value());
    EXPECT_EQ((*pool)->size(), 3u);
    std::mutex mutex;
    std::vector<std::thread::id> seen;
    std::condition_variable done;
    for (int i = 0; i < 6; ++i) {
        (*pool)->submit([&] {
            std::lock_guard lock(mutex);
            seen.push_back(std::this_thread::get_id());
            done.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    // The predicate reads `seen` under the lock, so it cannot race with a job's push_back, and
    // wake-ups before the sixth job simply go back to waiting.
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() == 6; }));
    // Requires only that no job ran on the test's own thread, not that all three workers took
    // part.
    for (std::thread::id id : seen) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

}  // namespace runner_test
