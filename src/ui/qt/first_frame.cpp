/*
 * Keeps a new window at zero opacity until an event filter sees its first paint event, with a
 * timer as the fallback when none comes.
 */
#include "ui/qt/first_frame.hpp"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui::qt {
namespace {

constexpr int GIVE_UP_MS = 500;

// Waits for the window's first paint; the window turns opaque once that frame is flushed.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            // The filter runs before the window handles this paint event, so the reveal waits for
            // a later turn of the event loop.
            QTimer::singleShot(0, this, [this] { reveal(); });
        }
        return false;
    }

    void reveal() {
        window_.setWindowOpacity(1.0);
        deleteLater();
    }

private:
    QWidget& window_;
};

}  // namespace

void show_painted(QWidget& window) {
    auto* waiter = new FirstPaint(window);
    window.installEventFilter(waiter);
    window.setWindowOpacity(0.0);
    window.show();
    // The waiter deletes itself after revealing, so the timer must find null here, not a dangling
    // pointer.
    QPointer<FirstPaint> alive(waiter);
    QTimer::singleShot(GIVE_UP_MS, &window, [alive] {
        if (alive) {
            alive->reveal();
        }
    });
}

}  // namespace ui::qt
