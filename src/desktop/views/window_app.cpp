#include "desktop/views/window_app.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <clocale>
#include <optional>

#include "platform/thread.hpp"
#include "ui/qt/runner.hpp"

namespace desktop {
namespace {

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The toolkit's clipboard, for platforms without a native one of their own. Main thread only.
std::expected<void, std::string> copy_with_toolkit(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return std::unexpected(
            "Failed to copy to clipboard: Unknown error while interacting with the clipboard: Could not place the "
            "specified text to the clipboard");
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return {};
}

// The load runs as deep as it would on the main thread.
constexpr std::size_t kLoadStackSize = 8 * 1024 * 1024;

bool folder_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(path), ec);
}

}  // namespace

ui::Element<DesktopMessage> DesktopWindow::view() const {
    return views::view_app(app_, views::ViewContext{now_ms(), folder_exists});
}

ui::qt::WindowSettings desktop_window_settings() {
    ui::qt::WindowSettings settings;
    settings.application_id = "varnock-desktop-shell";
    settings.width = 1440;
    settings.height = 900;
    settings.min_width = 1024;
    settings.min_height = 640;
    settings.default_font_family = "PingFang SC";
    settings.default_text_size = 16.0f;
    settings.antialiasing = true;
    return settings;
}

namespace {

// The runner's init for the loaded snapshot: the state, its start task and its transcript read.
auto start_state(LoadedSnapshot start, Services& services) {
    return [start = std::move(start), &services](ui::qt::Poster<DesktopMessage> poster) mutable {
        services.post = [poster](DesktopMessage message) { poster.post(std::move(message)); };
        auto created = DesktopApp::create(std::move(start.snapshot), std::move(start.credentials));
        created.app.session_listing =
            std::make_shared<SessionListing>(created.app.snapshot, std::move(start.session_folds));
        std::vector<DesktopTask> tasks;
        if (created.task) tasks.push_back(std::move(*created.task));
        if (auto read = take_transcript_task(created.app)) tasks.push_back(std::move(*read));
        return std::pair{DesktopWindow(std::move(created.app), clipboard_writer(copy_with_toolkit)), std::move(tasks)};
    };
}

// The frame over the empty snapshot, for the runner to warm the window with while the load
// runs: rendered, then painted off screen, each step only while the load has not ended (past
// that it would only delay the first view). It reads no file: its state comes from no file and
// its view is told no folder exists. It takes the theme a context without a saved one loads
// with, as most first views will. `state` keeps the state its widgets point into until the
// first view replaces them.
void warm_window(DesktopRunner& runner, const std::atomic<bool>& load_ended, std::optional<DesktopApp>& state,
                 StartSteps& at) {
    at.warm_rendered = std::chrono::steady_clock::now();
    if (load_ended.load()) return;
    auto empty = std::make_shared<DesktopSnapshot>(default_snapshot(now_ms()));
    empty->context.defaults.desktop_theme = "light";
    state.emplace(DesktopApp::create(std::move(empty), nullptr).app);
    const auto theme = state->theme() == Palette::Light ? ui::qt::Theme::Light : ui::qt::Theme::Dark;
    runner.warm(views::view_app(*state, views::ViewContext{now_ms()}), theme);
    at.warm_rendered = std::chrono::steady_clock::now();
    runner.paint_off_screen([&] { return load_ended.load(); });
}

}  // namespace

std::expected<std::unique_ptr<DesktopRunner>, ui::qt::RunError> create_window(LoadedSnapshot start,
                                                                           const ui::qt::WindowSettings& settings) {
    auto services = std::make_unique<Services>();
    Services& shared = *services;
    return DesktopRunner::create(settings, start_state(std::move(start), shared), std::move(services));
}

std::expected<std::unique_ptr<DesktopRunner>, ui::qt::RunError> start_window(const SnapshotSources& sources,
                                                                          const ui::qt::WindowSettings& settings,
                                                                          StartSteps* steps) {
    StartSteps ignored;
    StartSteps& at = steps != nullptr ? *steps : ignored;
    using Clock = std::chrono::steady_clock;
    // Qt sets the environment and the locale as it starts: both are settled here, before the
    // load's thread reads them.
    ui::qt::prepare_qt_environment();
    std::setlocale(LC_ALL, "");
    std::optional<LoadedSnapshot> loaded;
    std::atomic<bool> load_ended = false;
    auto loader = platform::Thread::start(
        [&] {
            loaded = load_snapshot_and_credentials(sources);
            at.load_ended = Clock::now();
            load_ended = true;
        },
        kLoadStackSize);
    const auto finish_load = [&] {
        if (loader && loader->joinable()) (void)loader->join();
        if (!loaded) {  // no thread, or it failed
            loaded = load_snapshot_and_credentials(sources);
            at.load_ended = Clock::now();
        }
        at.load_joined = Clock::now();
    };
    ui::qt::ensure_application(settings, finish_load);
    ui::qt::warm_default_font();
    at.qt_started = Clock::now();
    auto services = std::make_unique<Services>();
    Services& shared = *services;
    auto runner = DesktopRunner::prepare(settings, std::move(services));
    at.window_prepared = Clock::now();
    std::optional<DesktopApp> warm_state;
    if (runner) warm_window(**runner, load_ended, warm_state, at);
    at.window_warmed = Clock::now();
    finish_load();
    if (runner) (*runner)->start(start_state(std::move(*loaded), shared));
    at.first_view = Clock::now();
    return runner;
}

std::expected<void, ui::qt::RunError> run_gui(LoadedSnapshot start, const ui::qt::WindowSettings& settings) {
    auto runner = create_window(std::move(start), settings);
    if (!runner) return std::unexpected(std::move(runner.error()));
    (*runner)->exec();
    return {};
}

}  // namespace desktop
