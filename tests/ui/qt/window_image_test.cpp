/*
 * Checks turning a widget into an image, writing it as a PNG and recognising a blank one, along
 * with the environment variable set for Qt. Images are read back from disk or altered by single
 * pixels, and failed writes must come back as errors.
 */
#include <QImage>

#include <filesystem>
#include <fstream>
#include <variant>

#include "qt_fixture.hpp"
#include "ui/qt/paint.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/qt/window_image.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace window_image_test {

using ui_qt_test::QtTest;
using Msg = std::variant<std::monostate>;

TEST_F(QtTest, AWindowNeverShownIsGrabbedAndWrittenAsAPng) {
    ui::qt::Renderer<Msg> renderer([](Msg) {});
    renderer.widget()->resize(200, 100);
    renderer.render(ui::container<Msg>(ui::container<Msg>(ui::text("card")).style(ui::PanelStyle{}).padding(ui::Padding(20)))
                        .style(ui::CanvasStyle{})
                        .padding(ui::Padding(10))
                        .width(ui::Fill)
                        .height(ui::Fill));
    // The "shots" folder is not created here, so saving has to make it.
    const std::filesystem::path path = tmp / "shots" / "chat.png";
    auto image = ui::qt::save_window_png(*renderer.widget(), path);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->size(), QSize(200, 100));
    EXPECT_FALSE(ui::qt::is_blank(*image));

    const QImage read(QString::fromStdString(path.string()));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(200, 100));
    // The outer padding is 10, so pixel (2, 2) lies outside the card and shows the bare canvas.
    EXPECT_EQ(read.pixelColor(2, 2), ui::qt::to_qcolor(ui::DARK_PALETTE.canvas));
}

TEST_F(QtTest, BlankImagesAndUnwritablePathsAreReported) {
    QImage uniform(40, 30, QImage::Format_ARGB32);
    uniform.fill(QColor(10, 20, 30));
    EXPECT_TRUE(ui::qt::is_blank(uniform));
    EXPECT_TRUE(ui::qt::is_blank(QImage()));
    // Changes only the last pixel, by one step of blue, so a check that sampled pixels or allowed
    // a tolerance would still call the image blank.
    uniform.setPixelColor(39, 29, QColor(10, 20, 31));
    EXPECT_FALSE(ui::qt::is_blank(uniform));

    // A regular file stands where the folder would have to be, so the write cannot succeed.
    std::ofstream(tmp / "file") << "x";
    const auto under_a_file = ui::qt::write_png(uniform, tmp / "file" / "a.png");
    ASSERT_FALSE(under_a_file.has_value());
    EXPECT_NE(under_a_file.error().find("file"), std::string::npos);
    EXPECT_FALSE(ui::qt::write_png(QImage(), tmp / "b.png").has_value());
}

TEST_F(QtTest, QtEnvironmentTurnsOffOpaqueSiblingSubtractionUnlessAlreadySet) {
    const QByteArray before = qgetenv("QT_NO_SUBTRACTOPAQUESIBLINGS");
    qunsetenv("QT_NO_SUBTRACTOPAQUESIBLINGS");
    ui::qt::prepare_qt_environment();
    EXPECT_EQ(qgetenv("QT_NO_SUBTRACTOPAQUESIBLINGS"), QByteArray("1"));
    qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "0");
    ui::qt::prepare_qt_environment();
    EXPECT_EQ(qgetenv("QT_NO_SUBTRACTOPAQUESIBLINGS"), QByteArray("0"));
    // A null value means the variable was unset, which differs from set but empty, so each is
    // restored its own way.
    if (before.isNull()) {
        qunsetenv("QT_NO_SUBTRACTOPAQUESIBLINGS");
    } else {
        qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", before);
    }
}

}  // namespace window_image_test
