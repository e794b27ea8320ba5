/*
 * Creates and configures the process's Qt application, and holds the helpers for its fonts, window
 * colours and start-up errors. Creation runs in a fixed order: environment, message handler,
 * application object, names, default font. ensure_application and ApplicationScope share that path
 * and skip it when an application exists; they differ in who owns the result. A fatal Qt message
 * during construction leaves this path and ends the process.
 */
#include "ui/qt/application.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ui/qt/text_shape.hpp"

namespace ui::qt {

std::string RunError::describe() const {
    switch (kind) {
    case Kind::Executor: return "could not create the task executor: " + detail;
    case Kind::Window: return "could not create the window: " + detail;
    case Kind::Graphics: return "could not create the renderer: " + detail;
    }
    return detail;
}

std::string start_failure_line(const RunError& error) { return "Error: " + error.describe(); }

namespace {

// Qt keeps references to argc and argv for the application's lifetime.
int g_argc = 1;
char g_name[] = "kivo";
char* g_argv[] = {g_name, nullptr};

// What runs before a start-up failure ends the process: set on the creating thread only, for
// the time the application is being created. Qt's message handler is a plain function, so it
// cannot carry it itself.
class FailureExitScope {
public:
    // Keeps the pointer, not a copy, so the function must outlive the scope. The earlier pointer
    // is put back at the end, which lets scopes nest.
    explicit FailureExitScope(const std::function<void()>* before_exit) : previous_(std::exchange(current_, before_exit)) {}
    ~FailureExitScope() { current_ = previous_; }
    FailureExitScope(const FailureExitScope&) = delete;
    FailureExitScope& operator=(const FailureExitScope&) = delete;

    static void run() {
        // A null pointer and an empty std::function both mean there is nothing to run.
        if (current_ != nullptr && *current_) (*current_)();
    }

private:
    static thread_local const std::function<void()>* current_;
    const std::function<void()>* previous_;
};

thread_local const std::function<void()>* FailureExitScope::current_ = nullptr;

// Null when there is no application, and also when the existing one is not a QApplication.
QApplication* existing_application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Qt ends the process (qFatal, then abort) when it cannot start its platform: no display,
// an unknown platform plugin. While the application is created that end becomes the start-up
// failure of the window: one "Error: " line and exit status 1. Other messages print as Qt's
// own handler prints them.
void start_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        // qFormatLogMessage adds no line end, so one is appended.
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + '\n'), stderr);
        return;
    }
    const RunError error{RunError::Kind::Window, message.toStdString()};
    FailureExitScope::run();
    std::fputs((start_failure_line(error) + '\n').c_str(), stderr);
    std::fflush(stderr);
    // Returning from a fatal message would let Qt abort. std::_Exit runs no destructors or exit
    // handlers and may leave streams unflushed, hence the fflush before it.
    std::_Exit(1);
}

QApplication* make_application(const WindowSettings& settings, const std::function<void()>* before_failure_exit = nullptr) {
    prepare_qt_environment();
    QApplication* application = nullptr;
    {
        const FailureExitScope scope(before_failure_exit);
        // The handler is process-wide, so messages from other threads pass through it too during
        // construction; on those threads the scope's pointer is null and no callback runs.
        // Afterwards the previous handler is back, and later fatal messages no longer take this
        // exit.
        const QtMessageHandler previous = qInstallMessageHandler(start_message_handler);
        application = new QApplication(g_argc, g_argv);
        qInstallMessageHandler(previous);
    }
    if (!settings.application_id.empty()) {
        QApplication::setApplicationName(QString::fromStdString(settings.application_id));
        QGuiApplication::setDesktopFileName(QString::fromStdString(settings.application_id));
    }
    apply_default_font(settings);
    return application;
}

}  // namespace

void prepare_qt_environment() {
    // A variable set to an empty value also counts as set and is kept.
    if (!qEnvironmentVariableIsSet("QT_NO_SUBTRACTOPAQUESIBLINGS")) {
        qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "1");
    }
}

QFont default_font(const WindowSettings& settings) {
    QFont font = make_font(Font::Ui, settings.default_text_size);
    font.setFamilies(ui_font_families(QString::fromStdString(settings.default_font_family)));
    font.setStyleStrategy(settings.antialiasing ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

void apply_default_font(const WindowSettings& settings) { QApplication::setFont(default_font(settings)); }

QApplication& ensure_application(const WindowSettings& settings) {
    if (QApplication* existing = existing_application()) {
        return *existing;
    }
    return *make_application(settings);
}

QApplication& ensure_application(const WindowSettings& settings, const std::function<void()>& before_failure_exit) {
    if (QApplication* existing = existing_application()) {
        return *existing;
    }
    // Passing the address is enough, since the callback is needed only until make_application
    // returns.
    return *make_application(settings, &before_failure_exit);
}

void warm_default_font() {
    // Measuring makes Qt find and load fonts for both scripts; the width itself is thrown away.
    const QFontMetricsF metrics(QApplication::font());
    (void)metrics.horizontalAdvance(QStringLiteral("varnock · Chat 对话 会话 设置 0123456789"));
}

ApplicationScope::ApplicationScope(const WindowSettings& settings) {
    if (existing_application() == nullptr) {
        // owned_ stays null when an application already existed, which makes the delete in the
        // destructor do nothing.
        owned_ = make_application(settings);
    }
}

ApplicationScope::~ApplicationScope() { delete owned_; }

bool on_gui_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // False for all threads until an application exists.
    return app != nullptr && QThread::currentThread() == app->thread();
}

void apply_theme(QWidget& window, Theme theme) {
    const bool light = theme == Theme::Light;
    const QColor background = light ? QColor(255, 255, 255) : QColor(0x20, 0x22, 0x25);
    const QColor text = light ? QColor(0, 0, 0) : QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    QPalette palette = window.palette();
    // The four roles are set together below, so comparing these two is enough to recognise a theme
    // already applied and avoid another palette change running through the window's children.
    if (palette.color(QPalette::Window) == background && palette.color(QPalette::WindowText) == text) {
        return;
    }
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    window.setPalette(palette);
}

}  // namespace ui::qt
