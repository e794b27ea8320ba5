// Starts the real window offscreen on a fixture agent directory, visits every tab and writes
// window-<tab>.png into this test's build directory.

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "desktop/app/tab_names.hpp"
#include "desktop/views/window_app.hpp"
#include "support/kivo_tree.hpp"
#include "ui/qt/leaf_nodes.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Falls back to the current directory when the variable is unset, so the binary also runs by hand
// and the pictures land where it was started.
fs::path output_dir() {
    const char* dir = std::getenv("KIVO_TEST_BINARY_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}

// Distinct colours of a coarse sample of the image: a blank window has one or two.
std::size_t distinct_colours(const QImage& image) {
    // Sampling every third pixel both ways keeps the check quick: at 1440 by 900 that is 480 * 300
    // = 144,000 lookups instead of 1,296,000. A null image has no rows and counts 0 colours.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return colours.size();
}

class DesktopWindowTest : public test_support::KivoTree {
protected:
    // The application object has to exist before a widget is made, and the settings file before
    // start() loads the snapshot. A test that needs other settings overwrites the same file before
    // it opens a window.
    void SetUp() override {
        ui::qt::ensure_application(desktop_window_settings());
        test_support::write_file(tmp / "agent" / "settings.json",
                                 R"({"defaultProvider": "openai", "defaultModel": "gpt-5", "desktopLanguage": "en"})");
    }
    // The theme flag is a global that outlives a test, so a theme loaded by one test would
    // otherwise colour the next.
    void TearDown() override { ui::THEME_IS_LIGHT = 0; }

    // Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value. A null result means no window could be made, so callers assert on the pointer before
    // using it. The caller owns the runner.
    std::unique_ptr<DesktopRunner> start() {
        auto runner = create_window(load_snapshot_and_credentials(standard_snapshot_sources()), desktop_window_settings());
        EXPECT_TRUE(runner) << (runner ? "" : runner.error().describe());
        if (!runner) return nullptr;
        (*runner)->window().show();
        // Both waits run the event loop, which lets the window system and the start tasks make
        // progress. The 10000 ms is an upper limit, not a fixed delay.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&(*runner)->window()));
        // The start tasks (the workspace's trust, then the verification recommendation when
        // trusted) come back first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(*runner)->app().state().verification_loading; }, 10000));
        return std::move(*runner);
    }

    // The caller reads batches() before it posts and passes that count here. Once the count has
    // grown, the remaining events are processed so that pending layout and painting are done
    // before a title or picture is read.
    static void settle(DesktopRunner& runner, std::size_t batches_before) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return runner.batches() > batches_before; }, 5000));
        QApplication::processEvents();
    }
};

TEST_F(DesktopWindowTest, EveryTabOpensWithItsTitleAndAPaintedWindow) {
    auto runner = start();
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->window().size(), QSize(1440, 900));
    EXPECT_FALSE(runner->app().state().snapshot->sessions.empty()) << "bootstrap sessions are listed";
    // The title count is taken after start(), so titles set while the window was opening do not
    // enter the difference.
    const std::size_t titles_before = runner->title_updates();
    for (Tab tab : kAllTabs) {
        // Read before the post: if the batch were already counted in this number, settle() would
        // wait for another one and time out.
        const std::size_t batches = runner->batches();
        runner->post(SelectTab{tab});
        settle(*runner, batches);
        const std::string name(tab_name(tab, false));
        EXPECT_EQ(runner->window().windowTitle().toStdString(), "varnock · " + name);
        const QImage image = runner->window().grab().toImage();
        EXPECT_GT(distinct_colours(image), 20u) << name << " looks blank";
        const fs::path png = output_dir() / ("window-" + name + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(png.string()), "PNG")) << png;
    }
    // Chat was already shown: seven changes of the window text, one per other tab.
    EXPECT_EQ(runner->title_updates() - titles_before, 7u);
}

TEST_F(DesktopWindowTest, OneBatchChangesTheWindowTextAtMostOnce) {
    auto runner = start();
    ASSERT_TRUE(runner);
    const std::size_t titles_before = runner->title_updates();
    const std::size_t batches = runner->batches();
    // The three messages are posted without running the event loop in between. Shown one by one
    // they could give three titles, English Agents, English Skills and Chinese Skills; only the
    // last may reach the window.
    runner->post(SelectTab{Tab::Agents});
    runner->post(SelectTab{Tab::Skills});
    runner->post(UpdateDesktopLanguage{"zh"});
    settle(*runner, batches);
    EXPECT_EQ(runner->title_updates() - titles_before, 1u);
    // The language change applies within the same batch: the one new title is the Chinese one.
    EXPECT_EQ(runner->window().windowTitle().toStdString(), "varnock · " + std::string(tab_name(Tab::Skills, true)));
}

// The window is warmed with the frame of the empty snapshot (English, light) while the load
// runs; the first view is still the loaded snapshot's, in its saved language and theme.
TEST_F(DesktopWindowTest, TheStartsFirstViewShowsTheLoadedSnapshotNotTheWarmFrame) {
    // Replaces the English settings written by SetUp, and must come before start_window(), which
    // loads them.
    test_support::write_file(tmp / "agent" / "settings.json", R"({"desktopLanguage": "zh", "desktopTheme": "dark"})");
    StartSteps steps;
    auto runner = start_window(standard_snapshot_sources(), desktop_window_settings(), &steps);
    ASSERT_TRUE(runner) << runner.error().describe();
    const DesktopRunner& r = **runner;
    EXPECT_FALSE(r.window().isVisible());
    EXPECT_FALSE(r.app().state().snapshot->sessions.empty()) << "bootstrap sessions are listed";
    EXPECT_EQ(r.window().windowTitle().toStdString(), "varnock · " + std::string(tab_name(Tab::Chat, true)));
    // Zero is also the value TearDown leaves behind, so the palette check that follows is what
    // shows that the dark colours reached the window.
    EXPECT_EQ(ui::THEME_IS_LIGHT, 0);
    EXPECT_EQ(r.window().palette().color(QPalette::Window), QColor(0x20, 0x22, 0x25));
    // Collects the texts that would be on screen. The window is still hidden, so isVisible() would
    // be false for each child; isVisibleTo() tells whether a child would show once the window
    // does.
    std::set<std::string> shown;
    for (QWidget* w : r.window().findChildren<QWidget*>())
        if (const auto* text = dynamic_cast<const ui::qt::TextNode*>(w); text != nullptr && text->isVisibleTo(&r.window()))
            shown.insert(text->props().content);
    // The Chinese label must be there and the English one gone; a label left over from the warm
    // frame would fail the second check.
    for (Tab tab : kAllTabs) {
        EXPECT_TRUE(shown.contains(std::string(tab_name(tab, true)))) << tab_name(tab, true);
        EXPECT_FALSE(shown.contains(std::string(tab_name(tab, false)))) << tab_name(tab, false);
    }
    EXPECT_LE(steps.load_ended, steps.load_joined);
    EXPECT_LE(steps.load_joined, steps.first_view) << "the state and its view come after the load";
}

#ifndef _WIN32
TEST_F(DesktopWindowTest, AWorkspaceHelperWaitsForTheUsersTrust) {
    // The script creates this file when it runs, so its existence tells whether the helper was
    // started.
    const fs::path marker = tmp / "verify-ran";
    test_support::write_file(tmp / "verify", "#!/bin/sh\ntouch '" + marker.string() +
                                                 "'\necho '[\"kivo.verify.recommendation.v1\",\"quick\",[],\"r\"]'\n");
    // A script started by its own path needs the execute bit, which owner_all includes.
    fs::permissions(tmp / "verify", fs::perms::owner_all);
    auto runner = start();
    ASSERT_TRUE(runner);
    // Held by reference, since the wait after TrustWorkspace polls the state through it and a copy
    // would never change.
    const DesktopApp& state = runner->app().state();
    EXPECT_TRUE(state.trust_question_open);
    EXPECT_FALSE(fs::exists(marker));
    // Both pictures are taken before trust is given, while the question is still unanswered.
    for (const char* language : {"en", "zh"}) {
        const std::size_t batches = runner->batches();
        runner->post(UpdateDesktopLanguage{language});
        settle(*runner, batches);
        const QImage image = runner->window().grab().toImage();
        const fs::path png = output_dir() / (std::string("window-trust-") + language + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(png.string()), "PNG")) << png;
    }
    runner->post(TrustWorkspace{});
    // The script touches the marker before it prints its answer, so once a recommendation has been
    // read the marker must exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.verification.has_value(); }, 10000));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(state.trust_question_open);
}
#endif

}  // namespace
}  // namespace desktop
