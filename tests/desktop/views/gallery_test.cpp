/*
 * Draws the widget kit on one page with the real Qt renderer, once per theme, saves both pictures
 * as PNG files and checks their pixels. gallery builds the element tree, render_gallery sets the
 * global theme flag, shows the window and grabs it, and the test samples the image. The checks are
 * coarse: the right background, enough colours, enough drawn area and a difference between the
 * themes, so small layout changes pass.
 */
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "desktop/views/kit.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/renderer.hpp"

namespace {

namespace views = desktop::views;

// Messages exist only because the kit's controls need a type to send; the renderer is given a
// callback that drops them.
struct Go {};
struct Typed {
    std::string text;
};
using Msg = std::variant<Go, Typed>;
using El = ui::Element<Msg>;

Msg typed(std::string text) { return Typed{std::move(text)}; }

// One of everything the kit offers, on the canvas.
El gallery() {
    auto tiles = ui::row<Msg>(views::metric_tile<Msg>("Sessions", "128").width(ui::FillPortion(1)),
                              views::metric_tile<Msg>("Tokens", "1.2M").width(ui::FillPortion(1)),
                              views::metric_tile<Msg>("Empty", "").width(ui::FillPortion(1)))
                     .spacing(10);
    auto chips = ui::row<Msg>(views::pill<Msg>("Healthy"), views::success_badge<Msg>("Ready"),
                              views::warning_badge<Msg>("Attention"), views::pill_owned<Msg>("中文 标签"))
                     .spacing(8);
    // "Disabled" gets no on_press, so the page shows a button without a message next to ones that
    // have it.
    auto buttons = ui::row<Msg>(views::primary_button<Msg>("Save binding").on_press(Go{}),
                                views::primary_button<Msg>("Disabled"), views::action_button<Msg>("Refresh").on_press(Go{}),
                                views::pill_button<Msg>("Reveal").on_press(Go{}))
                       .spacing(8)
                       .align_y(ui::Alignment::Center);
    // Labels and values mix Latin and Chinese text, so both scripts are drawn inside the card.
    auto card = views::section_card<Msg>(
        "Route editor", "Profiles",
        ui::column<Msg>(views::title_row<Msg>("Thread state", "Quick controls"),
                        views::detail_field<Msg>("Workspace", "/home/me/projects/kivo"),
                        views::detail_field<Msg>("会话", "对话 · 会话 · 设置"),
                        ui::text_input<Msg>("Message varnock…", "").on_input(typed).style(ui::InputStyle{1}).padding(ui::Padding(14)),
                        ui::checkbox<Msg>("Enable local bridge", true).on_toggle([](bool) { return Msg(Go{}); }).size(14).spacing(10))
            .spacing(10)
            .width(ui::Fill));
    auto composer = ui::container<Msg>(ui::text("Composer surface with its shadow").size(13).color(views::primary_text_color()))
                        .style(ui::ComposerStyle{})
                        .padding({12, 14})
                        .width(ui::Fill);
    auto page = ui::column<Msg>(views::page_intro<Msg>("Start a thread", "Write the first message below. 在下方输入第一条消息。"),
                                std::move(tiles), std::move(chips), std::move(buttons), std::move(card), std::move(composer))
                    .spacing(14)
                    .width(ui::Fill);
    // The outer container fills the window and paints the canvas, while the content is at most 720
    // wide in a 760 window. That leaves bare canvas in the bottom right corner, where the test
    // reads the background colour.
    return ui::container<Msg>(ui::container<Msg>(std::move(page)).max_width(720).padding({20, 24, 48, 24}))
        .style(views::CanvasStyle{})
        .width(ui::Fill)
        .height(ui::Fill);
}

// Renders the gallery in one theme and returns the window image.
QImage render_gallery(std::uint8_t theme) {
    // The flag must be set before gallery() runs, since the tree fetches colours such as
    // primary_text_color() while it is being built.
    ui::THEME_IS_LIGHT = theme;
    ui::qt::Renderer<Msg> renderer([](Msg) {});
    renderer.render(gallery());
    QWidget* window = renderer.widget();
    window->resize(760, 860);
    window->show();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns an image.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    // Copied into a QImage before the renderer goes out of scope, so the result does not depend on
    // the window.
    QImage image = window->grab().toImage();
    window->hide();
    return image;
}

// The environment variable chooses where the pictures go; without it they land in the working
// directory.
std::filesystem::path output_dir() {
    const char* dir = std::getenv("KIVO_TEST_BINARY_DIR");
    return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::current_path();
}

TEST(Gallery, KitRendersInBothThemesAndIsNotBlank) {
    // Qt needs an application object before the first widget is created, so this comes ahead of
    // any rendering.
    ui::qt::ensure_application(ui::qt::WindowSettings{});
    const struct {
        std::uint8_t flag;
        const char* file;
    } themes[] = {{0, "gallery-dark.png"}, {1, "gallery-light.png"}};
    QImage images[2];
    for (int i = 0; i < 2; ++i) {
        const QImage image = render_gallery(themes[i].flag);
        ASSERT_FALSE(image.isNull());
        const std::filesystem::path file = output_dir() / themes[i].file;
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
        EXPECT_TRUE(std::filesystem::exists(file));

        const QColor canvas = themes[i].flag == 1 ? QColor(239, 243, 249) : QColor(18, 20, 24);
        // Two pixels in from the corner; measured from the image size because a scaled display
        // yields an image larger than 760 by 860.
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), canvas) << themes[i].file;
        QSet<QRgb> colours;
        qsizetype drawn = 0;
        // Steps of 2 in both directions visit a quarter of the pixels, which is why the limit
        // below divides by 4.
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb c = image.pixel(x, y);
                colours.insert(c);
                drawn += QColor(c) != canvas ? 1 : 0;
            }
        }
        EXPECT_GT(colours.size(), 50) << themes[i].file;  // surfaces, borders, shadows and antialiased text
        // At least a tenth of the samples must differ from the canvas: for 760 by 860 that is
        // 163400 samples and a limit of 16340.
        EXPECT_GT(drawn, image.width() * image.height() / 4 / 10) << themes[i].file;
        images[i] = image;
    }
    // Fails if the theme flag has no effect on what is drawn.
    EXPECT_NE(images[0], images[1]);
    ui::THEME_IS_LIGHT = 0;
}

}  // namespace
