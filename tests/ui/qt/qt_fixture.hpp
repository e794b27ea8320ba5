#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/kivo_tree.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/style/palette.hpp"

namespace ui_qt_test {

// Widgets below `root` of a node class (the node classes carry no meta-object, so Qt's own
// findChildren cannot tell them apart).
template <class T>
QList<T*> nodes_of(QWidget* root) {
    QList<T*> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* t = dynamic_cast<T*>(w)) {
            found.push_back(t);
        }
    }
    return found;
}

// The text message the renderer tests type with.
struct Typed {
    std::string text;
    friend bool operator==(const Typed&, const Typed&) = default;
};

// A renderer whose widgets' messages are kept in `sent`.
template <class Msg>
struct RenderHarness {
    std::vector<Msg> sent;
    ui::qt::Renderer<Msg> renderer{[this](Msg m) { sent.push_back(std::move(m)); }};
    QWidget* window() { return renderer.widget(); }
};

// Every window test runs with the process's Qt application (offscreen in CTest) and the dark
// column, in a fresh temp folder as working directory.
class QtTest : public test_support::KivoTree {
protected:
    void SetUp() override {
        ui::qt::ensure_application(ui::qt::WindowSettings{});
        ui::THEME_IS_LIGHT = 0;
    }
    void TearDown() override { ui::THEME_IS_LIGHT = 0; }

    // Shows `window` at `size` and waits until it is exposed and active.
    static void show(QWidget* window, QSize size) {
        window->resize(size);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

}  // namespace ui_qt_test
