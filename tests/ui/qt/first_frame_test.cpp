/*
 * Checks that show_painted() keeps a window transparent until its first frame exists, using a
 * widget that notes its opacity whenever it paints.
 */
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "qt_fixture.hpp"
#include "ui/qt/first_frame.hpp"

namespace first_frame_test {

using ui_qt_test::QtTest;

// Records the window's opacity at each of its paints.
class Probe final : public QWidget {
public:
    std::vector<qreal> opacity_at_paint;

protected:
    // The opacity is read during the paint itself, because by the time the test looks again it has
    // already changed.
    void paintEvent(QPaintEvent*) override {
        opacity_at_paint.push_back(windowOpacity());
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

TEST_F(QtTest, AWindowTurnsOpaqueOnlyAfterItsFirstFramePainted) {
    Probe window;
    window.resize(120, 80);
    ui::qt::show_painted(window);
    EXPECT_EQ(window.windowOpacity(), 0.0) << "hidden until painted";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The change comes through the event loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowOpacity() == 1.0; }, 2000));
    ASSERT_FALSE(window.opacity_at_paint.empty());
    EXPECT_EQ(window.opacity_at_paint.front(), 0.0) << "the first frame was made while transparent";
}

}  // namespace first_frame_test
