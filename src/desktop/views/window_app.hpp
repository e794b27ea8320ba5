#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app/clipboard.hpp"
#include "desktop/app/desktop_app.hpp"
#include "desktop/app/snapshot_load.hpp"
#include "desktop/views/frame.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/runner.hpp"

// The application as the Qt runner drives it: DesktopApp's update, title and theme, and the
// frame as its view, with the view context taken afresh for every pass.

namespace desktop {

class DesktopWindow {
public:
    using Message = DesktopMessage;
    using Task = DesktopTask;
    using Services = desktop::Services;

    DesktopWindow(DesktopApp app, ClipboardWriter clipboard)
        : app_(std::move(app)), clipboard_(std::move(clipboard)) {}

    // The update's task, then the transcript read it asked for. A clipboard write the update
    // asked for is performed here, on the main thread, and its outcome updated at once.
    std::vector<DesktopTask> update(DesktopMessage message) {
        std::vector<DesktopTask> tasks;
        if (auto task = app_.update(std::move(message))) tasks.push_back(std::move(*task));
        if (auto write = take_clipboard_write(app_)) {
            auto copied = clipboard_(write->text);
            auto result = ClipboardWritten{std::move(write->success),
                                           copied ? std::nullopt : std::optional<std::string>(copied.error())};
            if (auto task = app_.update(std::move(result))) tasks.push_back(std::move(*task));
        }
        if (auto read = take_transcript_task(app_)) tasks.push_back(std::move(*read));
        return tasks;
    }
    ui::Element<DesktopMessage> view() const;
    std::string title() const { return app_.title(); }
    ui::qt::Theme theme() const { return app_.theme() == Palette::Light ? ui::qt::Theme::Light : ui::qt::Theme::Dark; }

    const DesktopApp& state() const { return app_; }

private:
    DesktopApp app_;
    ClipboardWriter clipboard_;
};

// The window settings of the desktop: its application id, 1440 × 900, "PingFang SC" at 16 px.
ui::qt::WindowSettings desktop_window_settings();

using DesktopRunner = ui::qt::Runner<DesktopWindow>;

// Creates the runner: the worker pool, the state of the start-up snapshot (whose start task
// begins at once), the window and its first view. Nothing is shown yet. Main thread only.
std::expected<std::unique_ptr<DesktopRunner>, ui::qt::RunError> create_window(LoadedSnapshot start,
                                                                           const ui::qt::WindowSettings& settings);

// When each step of `start_window` ended, for a caller that measures the start.
struct StartSteps {
    using Time = std::chrono::steady_clock::time_point;
    Time qt_started;  // the Qt application and its default font
    Time window_prepared;  // the worker pool and the hidden native window
    Time warm_rendered;  // the frame of the empty snapshot rendered into it (its widgets made)
    Time window_warmed;  // then painted off screen
    Time load_ended;  // on the load's thread
    Time load_joined;
    Time first_view;  // the state of the loaded snapshot and its view rendered
};

// The program's start: the first snapshot loads on a thread of its own while this thread starts
// what needs no snapshot: Qt (its platform and the default font), the worker pool and the
// hidden window, warmed with the frame of the empty snapshot (which reads no file). The state
// and the first view are made once the load has ended, so every view reads the loaded files.
// When Qt cannot start, the load still ends, its files written, before the process ends with
// the window's failure line. Main thread only.
std::expected<std::unique_ptr<DesktopRunner>, ui::qt::RunError> start_window(const SnapshotSources& sources,
                                                                          const ui::qt::WindowSettings& settings,
                                                                          StartSteps* steps = nullptr);

// Runs the window on the start-up snapshot until it is closed. Fails when the worker pool,
// the window or its renderer cannot be created. Main thread only.
std::expected<void, ui::qt::RunError> run_gui(LoadedSnapshot start, const ui::qt::WindowSettings& settings);

}  // namespace desktop
