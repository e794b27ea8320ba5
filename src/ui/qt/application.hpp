#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class QApplication;
class QFont;
class QWidget;

namespace ui::qt {

// The toolkit palette of the window: background and default text colour.
enum class Theme : std::uint8_t { Light, Dark };

struct WindowSettings {
    std::string application_id;  // also the application name
    int width = 1440;
    int height = 900;
    int min_width = 0;  // the smallest size the user may resize the window to
    int min_height = 0;
    std::string default_font_family = "PingFang SC";  // for Chinese; Latin fonts come first (ui_font_families)
    float default_text_size = 16.0f;  // pixels
    bool antialiasing = true;
    std::size_t worker_threads = 0;  // for tasks; 0: one per logical processor
};

// Why the runner could not start.
struct RunError {
    enum class Kind : std::uint8_t { Executor, Window, Graphics };
    Kind kind = Kind::Executor;
    std::string detail;

    std::string describe() const;
};

// The line a program that could not start prints on standard error: "Error: " and the
// description.
std::string start_failure_line(const RunError& error);

// Settings Qt reads from the environment when it starts; call before the Qt application is
// created (`ensure_application` and `ApplicationScope` do). Turns off Qt's subtraction of
// opaque siblings from every repaint, which costs time in the number of siblings (a view
// pass over 20,000 transcript bubbles took seconds); our siblings never overlap, so the
// images are the same. A value already in the environment is left alone.
void prepare_qt_environment();

// The application's default font: the UI families with the settings' Chinese family, size and
// antialiasing.
QFont default_font(const WindowSettings& settings);
// Makes it the default font of every widget. Needs the Qt application; `ensure_application` and
// `ApplicationScope` call it when they create one.
void apply_default_font(const WindowSettings& settings);

// The process's Qt application, created on first use (it must be the main thread) with the
// settings' name and default font. When Qt cannot start its platform, the process prints the
// window's start-up failure line and exits with status 1. Later calls return the same object and change nothing.
// One created here lives until the process ends and is never destroyed, because a Qt
// application destroyed during static destruction outlives Qt's own globals; a program that
// wants an orderly end owns it through `ApplicationScope` instead.
QApplication& ensure_application(const WindowSettings& settings);
// The same; when Qt cannot start its platform, `before_failure_exit` runs before the failure
// line is printed and the process ends (a program finishing work of its own first).
QApplication& ensure_application(const WindowSettings& settings, const std::function<void()>& before_failure_exit);
// Loads the glyphs of the default font for Latin and Chinese text, so the first view does not
// wait for the font files. Needs the Qt application.
void warm_default_font();

// Owns the Qt application for a scope (the program's entry). When an application already
// exists it is used and left alone.
class ApplicationScope {
public:
    explicit ApplicationScope(const WindowSettings& settings);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

private:
    QApplication* owned_ = nullptr;
};

// True on the thread that runs the Qt application.
bool on_gui_thread();

// Sets the window's background and default text colour for `theme`.
void apply_theme(QWidget& window, Theme theme);

}  // namespace ui::qt
