#include <QPaintEvent>
#include <QRegion>

#include <map>
#include <string>

#include "qt_fixture.hpp"
#include "ui/qt/renderer.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace repaint_area_test {

using ui_qt_test::QtTest;
using Msg = ui_qt_test::Typed;
using El = ui::Element<Msg>;
using Harness = ui_qt_test::RenderHarness<Msg>;

// What each widget painted since the last `clear`, in window coordinates.
struct PaintLog : QObject {
    QWidget* window = nullptr;
    std::map<QWidget*, QRegion> painted;
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Paint && widget != nullptr && (widget == window || window->isAncestorOf(widget))) {
            const QPoint origin = widget->mapTo(window, QPoint(0, 0));
            painted[widget] += static_cast<QPaintEvent*>(event)->region().translated(origin);
        }
        return false;
    }
    QRegion all() const {
        QRegion out;
        for (const auto& [widget, region] : painted) out += region;
        return out;
    }
};

// A label and a panel with a shadow side by side, and far below them another text.
El page(const std::string& label) {
    return ui::container<Msg>(
               ui::column<Msg>(ui::row<Msg>(ui::text(label), ui::container<Msg>(ui::text("panel")).style(ui::PanelStyle{}).padding(10))
                                   .spacing(8),
                               ui::space(ui::Fill, ui::Fixed(300)), ui::text("far below"))
                   .padding(40)
                   .width(ui::Fill)
                   .height(ui::Fill))
        .style(ui::CanvasStyle{})
        .width(ui::Fill)
        .height(ui::Fill);
}

QWidget* text_widget(QWidget* window, const std::string& content) {
    for (auto* node : ui_qt_test::nodes_of<ui::qt::TextNode>(window)) {
        if (node->props().content == content) return node;
    }
    return nullptr;
}

QWidget* panel_widget(QWidget* window) {
    return text_widget(window, "panel")->parentWidget();
}

TEST_F(QtTest, MovedWidgetRepaintsItsOldAndNewPlaceWithItsShadowAndNothingFarAway) {
    Harness h;
    show(h.window(), QSize(600, 600));
    h.renderer.render(page("a"));
    QApplication::processEvents();
    PaintLog log;
    log.window = h.window();
    qApp->installEventFilter(&log);

    QWidget* panel = panel_widget(h.window());
    const QRect before(panel->mapTo(h.window(), QPoint(0, 0)), panel->size());
    h.renderer.render(page("a much longer label"));
    QApplication::processEvents();
    const QRect after(panel->mapTo(h.window(), QPoint(0, 0)), panel->size());
    ASSERT_GT(after.left(), before.left()) << "the panel moved right";

    // Its shadow reaches 8 + 20 px past it; the stale one at the old place must be painted over.
    const int reach = 28;
    const QRegion painted = log.all();
    auto covered = [&](const QRect& r) { return QRegion(r.adjusted(-reach, -reach, reach, reach)).subtracted(painted).isEmpty(); };
    EXPECT_TRUE(covered(before)) << "the old place and its shadow";
    EXPECT_TRUE(covered(after)) << "the new place and its shadow";
    EXPECT_FALSE(log.painted.contains(text_widget(h.window(), "far below"))) << "not the whole window";

    // A pass that moves nothing paints nothing.
    log.painted.clear();
    h.renderer.render(page("a much longer label"));
    QApplication::processEvents();
    EXPECT_TRUE(log.painted.empty());

    // The theme still repaints every widget.
    ui::THEME_IS_LIGHT = 1;
    h.renderer.render(page("a much longer label"));
    QApplication::processEvents();
    EXPECT_TRUE(log.painted.contains(text_widget(h.window(), "far below")));
    qApp->removeEventFilter(&log);
}

}  // namespace repaint_area_test
