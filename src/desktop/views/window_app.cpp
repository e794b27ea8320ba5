#include "desktop/views/window_app.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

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
            std::vector<DesktopTask> tasks;
            if (created.task) tasks.push_back(std::move(*created.task));
            if (auto read = take_transcript_task(created.app)) tasks.push_back(std::move(*read));
            return std::pair{DesktopWindow(std::move(created.app), clipboard_writer(copy_with_toolkit)),
                             std::move(tasks)};
        },
        std::move(services));
}

std::expected<void, ui::qt::RunError> run_gui(LoadedSnapshot start, const ui::qt::WindowSettings& settings) {
    auto runner = create_window(std::move(start), settings);
    if (!runner) return std::unexpected(std::move(runner.error()));
    (*runner)->exec();
    return {};
}

}  // namespace desktop
