#include "desktop/views/window_app.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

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

std::expected<std::unique_ptr<DesktopRunner>, ui::qt::RunError> create_window(LoadedSnapshot start,
                                                                           const ui::qt::WindowSettings& settings) {
    auto services = std::make_unique<Services>();
    Services* shared = services.get();
    return DesktopRunner::create(
        settings,
        [&](ui::qt::Poster<DesktopMessage> poster) {
            shared->post = [poster](DesktopMessage message) { poster.post(std::move(message)); };
            auto created = DesktopApp::create(std::move(start.snapshot), std::move(start.credentials));
            created.app.session_listing =
                std::make_shared<SessionListing>(created.app.snapshot, std::move(start.session_folds));
            std::vector<DesktopTask> tasks;
            if (created.task) tasks.push_back(std::move(*created.task));
            if (auto read = take_transcript_task(created.app)) tasks.push_back(std::move(*read));
            return std::pair{DesktopWindow(std::move(created.app), clipboard_writer(copy_with_toolkit)),
                             std::move(tasks)};
        },
        std::move(services));
}

std::expected<std::unique_ptr<DesktopRunner>, ui::qt::RunError> start_window(const SnapshotSources& sources,
                                                                          const ui::qt::WindowSettings& settings) {
    // Qt sets the environment and the locale as it starts: both are settled here, before the
    // load's thread reads them.
    ui::qt::prepare_qt_environment();
    std::setlocale(LC_ALL, "");
    std::optional<LoadedSnapshot> loaded;
    auto loader = platform::Thread::start([&] { loaded = load_snapshot_and_credentials(sources); }, kLoadStackSize);
    const auto finish_load = [&] {
        if (loader && loader->joinable()) (void)loader->join();
        if (!loaded) loaded = load_snapshot_and_credentials(sources);  // no thread, or it failed
    };
    ui::qt::ensure_application(settings, finish_load);
    ui::qt::warm_default_font();
    finish_load();
    return create_window(std::move(*loaded), settings);
}

std::expected<void, ui::qt::RunError> run_gui(LoadedSnapshot start, const ui::qt::WindowSettings& settings) {
    auto runner = create_window(std::move(start), settings);
    if (!runner) return std::unexpected(std::move(runner.error()));
    (*runner)->exec();
    return {};
}

}  // namespace desktop
