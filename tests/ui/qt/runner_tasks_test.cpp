/*
 * Runs a small message-driven app on the Qt runner and checks how tasks, messages, shutdown and
 * theme changes pass through it. A posted `Start` makes `update` return a task, `run` executes it
 * against the shared `Services`, and its `Done` comes back through `update` into `App::done`.
 * Tests read the app's state directly and let `qWaitFor` turn the event loop until the expected
 * result is there. Counters held by `shared_ptr` outlive the runner, so they can still be checked
 * after it is destroyed.
 */
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "qt_fixture.hpp"
#include "ui/qt/paint.hpp"
#include "ui/qt/runner.hpp"

namespace loop_test {

// What the tasks share: a gate that long tasks wait at until released or shut down.
struct Services {
    // Guards `released` and `shut_down` only; `note` is assigned during init, before a task can
    // call it.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool shut_down = false;
    std::shared_ptr<std::atomic<int>> waits_ended = std::make_shared<std::atomic<int>>(0);
    // Must be set before a `Count` with n above 0 runs: calling an empty `std::function` throws.
    std::function<void(int)> note;  // for work that reports more than its one result

    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // The flag stays set, so a `Wait` that starts after shutdown returns at once instead of
    // blocking the join.
    void shutdown() {
        std::lock_guard lock(mutex);
        shut_down = true;
        changed.notify_all();
    }
};

struct Wait {  // waits without limit, like a task waiting for a child process
    int id = 0;
};
struct Echo {
    int id = 0;
};
struct Count {  // reports 1..n through the services, then its result
    int n = 0;
};
using Task = std::variant<Wait, Echo, Count>;

struct Start {
    Task task;
};
struct Done {
    int id = 0;
    bool released = false;
};
struct Note {
    int n = 0;
};
struct ToggleTheme {};
using Message = std::variant<Start, Done, Note, ToggleTheme>;

// Blocks the calling thread for a `Wait`, so it must not run on the thread that is to open the
// gate.
Message run(const Task& task, Services& services) {
    if (const auto* echo = std::get_if<Echo>(&task)) {
        return Done{echo->id, false};
    }
    if (const auto* count = std::get_if<Count>(&task)) {
        for (int i = 1; i <= count->n; ++i) {
            services.note(i);
        }
        // The negated count keeps these ids apart from the positive ones the tests give other
        // tasks: `Count{3}` ends as `Done{-3}`.
        return Done{-count->n, false};
    }
    std::unique_lock lock(services.mutex);
    // Testing the flags under the lock covers spurious wakeups and a release that came before the
    // wait began.
    services.changed.wait(lock, [&] { return services.released || services.shut_down; });
    ++*services.waits_ended;
    // Still under the lock; `released` is false when shutdown alone ended the wait.
    return Done{std::get<Wait>(task).id, services.released};
}

bool runs_long(const Task& task) { return std::holds_alternative<Wait>(task); }

struct App {
    using Message = loop_test::Message;
    using Task = loop_test::Task;
    using Services = loop_test::Services;

    std::vector<Done> done;
    std::vector<int> notes;
    bool light = false;
    std::shared_ptr<std::atomic<int>> handled = std::make_shared<std::atomic<int>>(0);

    // A returned task is work to start; `nullopt` means the message only changed state.
    std::optional<Task> update(Message message) {
        ++*handled;
        if (auto* start = std::get_if<Start>(&message)) {
            return start->task;
        }
        if (auto* d = std::get_if<Done>(&message)) {
            done.push_back(*d);
        } else if (auto* note = std::get_if<Note>(&message)) {
            notes.push_back(note->n);
        } else {
            // `ToggleTheme` is the one alternative left here, so a new message type needs its own
            // branch above or it would flip the theme.
            light = !light;
        }
        return std::nullopt;
    }
    ui::Element<Message> view() const {
        return ui::container<Message>(ui::text(light ? "light" : "dark")).style(ui::CanvasStyle{}).width(ui::Fill).height(ui::Fill);
    }
    std::string title() const { return "loop"; }
    ui::qt::Theme theme() const { return light ? ui::qt::Theme::Light : ui::qt::Theme::Dark; }
};

bool has_done(const App& app, int id) {
    for (const Done& d : app.done) {
        if (d.id == id) {
            return true;
        }
    }
    return false;
}

}  // namespace loop_test

namespace {

using ui_qt_test::QtTest;
using Runner = ui::qt::Runner<loop_test::App>;

// Yields null when creation fails, so callers assert on the pointer before using it. A null
// `handled` leaves the app its own counter.
std::unique_ptr<Runner> make_runner(std::size_t workers = 0, std::shared_ptr<std::atomic<int>> handled = nullptr) {
    auto runner = Runner::create(ui::qt::WindowSettings{.application_id = "kivo-loop-test", .width = 320, .height = 200, .worker_threads = workers}, [&] {
        loop_test::App app;
        if (handled != nullptr) {
            app.handled = handled;
        }
        return std::pair{std::move(app), std::nullopt};
    });
    EXPECT_TRUE(runner.has_value());
    return runner ? std::move(*runner) : nullptr;
}

TEST_F(QtTest, ALongTaskRunsOnItsOwnThreadAndLeavesThePoolToOthers) {
    auto r = make_runner(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->worker_count(), 1u);
    // The wait goes first: if it took the pool's single worker, the echo behind it could not
    // finish while the gate is closed.
    r->post(loop_test::Start{loop_test::Wait{1}});
    r->post(loop_test::Start{loop_test::Echo{2}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loop_test::has_done(r->app(), 2); }, 5000)) << "the pool's one worker was held";
    EXPECT_FALSE(loop_test::has_done(r->app(), 1));

    r->services().release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loop_test::has_done(r->app(), 1); }, 5000));
    // The echo was already recorded, so the last entry is the wait's, and `released` shows that
    // the gate ended it.
    EXPECT_TRUE(r->app().done.back().released);
}

TEST_F(QtTest, MessagesPostedFromAnotherThreadArriveInTheOrderTheyWereSent) {
    auto r = make_runner();
    ASSERT_NE(r, nullptr);
    ui::qt::Poster<loop_test::Message> poster = r->poster();
    std::thread sender([poster] {
        for (int i = 0; i < 500; ++i) {
            EXPECT_TRUE(poster.post(loop_test::Note{i}));
        }
    });
    // Joining before the event loop turns lets all 500 notes pile up, which gives the runner
    // something to batch.
    sender.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->app().notes.size() == 500; }, 5000));
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(r->app().notes[std::size_t(i)], i);
    }
    EXPECT_LT(r->batches(), 500u);  // handled in batches, not one pass per message
}

TEST_F(QtTest, InitHandsThePosterToTheServicesBeforeTheFirstTaskRuns) {
    auto runner = Runner::create(ui::qt::WindowSettings{}, [](ui::qt::Poster<loop_test::Message> poster, loop_test::Services& services) {
        // The callback holds its own copy of the poster and reaches `App` by message, not by
        // touching `notes` from the task's thread.
        services.note = [poster](int n) { poster.post(loop_test::Note{n}); };
        return std::pair{loop_test::App{}, std::optional<loop_test::Task>(loop_test::Count{3})};
    });
    ASSERT_TRUE(runner.has_value());
    auto& r = **runner;
    ASSERT_TRUE(QTest::qWaitFor([&] { return loop_test::has_done(r.app(), -3); }, 5000));
    EXPECT_EQ(r.app().notes, (std::vector<int>{1, 2, 3}));  // posted before the result, handled before it
}

TEST_F(QtTest, ShutdownDropsQueuedAndLaterPostsEndsLongTasksAndJoinsTheirThreads) {
    auto handled = std::make_shared<std::atomic<int>>(0);
    auto r = make_runner(1, handled);
    ASSERT_NE(r, nullptr);
    r->post(loop_test::Start{loop_test::Wait{1}});
    // Once `Start` is counted the baseline is 1, and any later rise means a dropped note was
    // handled after all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled->load() == 1; }));
    // Copied out now because `r` is null after the reset.
    const std::shared_ptr<std::atomic<int>> waits_ended = r->services().waits_ended;
    ui::qt::Poster<loop_test::Message> poster = r->poster();
    // No events are processed between this post and the reset, so the note is still queued when
    // shutdown begins.
    EXPECT_TRUE(poster.post(loop_test::Note{1}));  // queued, never handled
    r.reset();  // returns only after the waiting task ended

    EXPECT_EQ(waits_ended->load(), 1);
    EXPECT_FALSE(poster.post(loop_test::Note{2}));
    // Gives a leftover queued delivery the chance to run and show up in `handled`.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled->load(), 1);
}

TEST_F(QtTest, ThemeSwitchRepaintsTheWindowInTheOtherColumn) {
    auto r = make_runner();
    ASSERT_NE(r, nullptr);
    r->window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r->window()));
    // Pixel (300, 190) lies near the bottom right corner of the 320 by 200 window, to sample
    // canvas and not text.
    EXPECT_EQ(r->window().grab().toImage().pixelColor(300, 190), ui::qt::to_qcolor(ui::DARK_PALETTE.canvas));
    r->post(loop_test::ToggleTheme{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->app().light; }));
    // `light` flips inside `update`, before `view` and `theme` can reflect it, so events are
    // processed once more before the colours are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::THEME_IS_LIGHT, 1);
    EXPECT_EQ(r->window().palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(r->window().grab().toImage().pixelColor(300, 190), ui::qt::to_qcolor(ui::LIGHT_PALETTE.canvas));
}

}  // namespace
