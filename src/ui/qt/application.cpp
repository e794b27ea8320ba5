#include "ui/qt/application.hpp"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <cmath>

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

QApplication& ensure_application(const WindowSettings& settings) {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    // Qt keeps references to argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "kivo";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    if (!settings.application_id.empty()) {
        QApplication::setApplicationName(QString::fromStdString(settings.application_id));
        QGuiApplication::setDesktopFileName(QString::fromStdString(settings.application_id));
    }
    QFont font = make_font(Font::Ui, settings.default_text_size);
    QStringList families = font.families();
    families.prepend(QString::fromStdString(settings.default_font_family));
    families.removeDuplicates();
    font.setFamilies(families);
    font.setStyleStrategy(settings.antialiasing ? QFont::PreferAntialias : QFont::NoAntialias);
    QApplication::setFont(font);
    return application;
}

bool on_gui_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void apply_theme(QWidget& window, Theme theme) {
    const bool light = theme == Theme::Light;
    const QColor background = light ? QColor(255, 255, 255) : QColor(0x20, 0x22, 0x25);
    const QColor text = light ? QColor(0, 0, 0) : QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    QPalette palette = window.palette();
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
