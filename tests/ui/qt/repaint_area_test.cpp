#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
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

// What the window shows now: the backing store, as the incremental passes left it.
QImage shown(QWidget* window) {
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether the window shows what painting all of it again gives.
::testing::AssertionResult same_as_full_repaint(QWidget* window) {
    const QImage incremental = shown(window);
    window->repaint();
    const QImage full = shown(window);
    if (incremental.isNull() || incremental.size() != full.size()) return ::testing::AssertionFailure() << "no window image";
    int differing = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) differing += incremental.pixel(x, y) != full.pixel(x, y);
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ from a full repaint";
}

// A shadowed, bordered panel of `lines` texts (always as wide as the first), with a text beside it at its top.
El growing_panel(int lines) {
    ui::Column<Msg> column = ui::column<Msg>().spacing(6);
    for (int i = 0; i < lines; ++i) column = std::move(column).push(ui::text(i == 0 ? "first line" : "line"));
    return ui::container<Msg>(ui::row<Msg>(ui::container<Msg>(std::move(column)).style(ui::PanelStyle{}).padding(12).width(ui::Fixed(300)),
                                           ui::text("beside"))
                                  .spacing(40)
                                  .padding(40)
                                  .width(ui::Fill)
                                  .height(ui::Fill))
        .style(ui::CanvasStyle{})
        .width(ui::Fill)
        .height(ui::Fill);
}

TEST_F(QtTest, SurfaceResizedFromItsCornerRepaintsItsMovedEdgesAndShowsWhatAFullRepaintShows) {
    Harness h;
    show(h.window(), QSize(600, 700));
    h.renderer.render(growing_panel(12));
    QApplication::processEvents();
    ASSERT_TRUE(same_as_full_repaint(h.window()));
    PaintLog log;
    log.window = h.window();
    qApp->installEventFilter(&log);

    // Taller, then shorter, then taller again: the panel's top-left corner stays.
    for (int lines : {14, 3, 13}) {
        log.painted.clear();
        h.renderer.render(growing_panel(lines));
        QApplication::processEvents();
        // The unchanged first line, far above the moved bottom edge, is not painted again.
        EXPECT_FALSE(log.painted.contains(text_widget(h.window(), "first line"))) << lines << " lines";
        EXPECT_FALSE(log.painted.contains(text_widget(h.window(), "beside"))) << lines << " lines";
        EXPECT_TRUE(same_as_full_repaint(h.window())) << lines << " lines";
    }
    qApp->removeEventFilter(&log);
}

// A row of an optional shadowed panel and a text.
El row_with_panel(bool panel) {
    ui::Row<Msg> row = ui::row<Msg>().spacing(30);
    if (panel) row = std::move(row).push(ui::container<Msg>(ui::text("panel")).style(ui::PanelStyle{}).padding(30));
    return ui::container<Msg>(ui::column<Msg>(ui::text("above"), std::move(row).push(ui::text("after"))).spacing(8).padding(40).width(ui::Fill).height(ui::Fill))
        .style(ui::CanvasStyle{})
        .width(ui::Fill)
        .height(ui::Fill);
}

TEST_F(QtTest, RemovedSurfaceTakesItsShadowWithIt) {
    Harness h;
    show(h.window(), QSize(500, 400));
    h.renderer.render(row_with_panel(true));
    QApplication::processEvents();
    h.renderer.render(row_with_panel(false));
    QApplication::processEvents();
    EXPECT_TRUE(same_as_full_repaint(h.window()));
}

}  // namespace repaint_area_test
