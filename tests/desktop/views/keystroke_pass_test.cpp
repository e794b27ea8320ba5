// The Chat page's passes through the real renderer offscreen: what a keystroke builds again.

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.hpp"
#include "desktop/views/frame.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/leaf_nodes.hpp"
#include "ui/qt/renderer.hpp"

namespace desktop {
namespace {

using namespace test_support;

struct ChatWindow {
    ui::qt::Renderer<DesktopMessage> renderer{[](DesktopMessage) {}};
    ChatWindow() {
        renderer.widget()->resize(1440, 900);
        renderer.widget()->show();
    }
    void show(const DesktopApp& app) {
        renderer.render(views::view_app(app, views::ViewContext{1767225600000, [](const std::string&) { return true; }}));
        QCoreApplication::processEvents();
    }
    // The text widget showing exactly `content`, if any.
    QWidget* text_widget(const std::string& content) {
        for (QWidget* w : renderer.widget()->findChildren<QWidget*>()) {
            auto* t = dynamic_cast<ui::qt::TextNode*>(w);
            if (t != nullptr && t->props().content == content) return t;
        }
        return nullptr;
    }
};

class KeystrokePass : public ::testing::Test {
protected:
    void SetUp() override {
        ui::qt::ensure_application(ui::qt::WindowSettings{});
        DesktopSnapshot s = chat_snapshot({chat_row("/s/1.jsonl", "First thread", "/w/kivo", "main"),
                                           chat_row("/s/2.jsonl", "Second thread", "/w/kivo", "ops")});
        std::vector<ConversationTurnPreview> turns;
        for (int i = 0; i < 30; ++i) turns.push_back(turn(i % 2 == 0 ? "You" : "Assistant", "turn " + std::to_string(i)));
        s.previews.emplace("/s/1.jsonl", preview(std::move(turns)));
        app = chat_app(std::move(s));
        app.sidebar_collapsed = false;
        app.update(SelectSession{"/s/1.jsonl"});
    }
    DesktopApp app = chat_app(chat_snapshot());
};

TEST_F(KeystrokePass, ComposerKeystrokeKeepsTheTranscriptAndTheLibraryAsTheyAre) {
    ChatWindow window;
    window.show(app);
    // The transcript opens at its end: its last turns have widgets.
    QWidget* bubble_text = window.text_widget("turn 28");
    QWidget* library_title = window.text_widget("Second thread");
    ASSERT_NE(bubble_text, nullptr);
    ASSERT_NE(library_title, nullptr);

    std::string typed;
    for (char c : std::string("fix")) {
        typed.push_back(c);
        app.update(UpdateChatPrompt{typed});
        const std::size_t kept = window.renderer.lazy_skips();
        window.show(app);
        EXPECT_EQ(window.renderer.lazy_skips(), kept + 2) << "the bubbles and the library are kept";
    }
    EXPECT_EQ(window.text_widget("turn 28"), bubble_text);
    EXPECT_EQ(window.text_widget("Second thread"), library_title);

    // Typing into the library's search rebuilds the library only.
    const std::size_t kept = window.renderer.lazy_skips();
    app.update(UpdateSessionFilter{"first"});
    window.show(app);
    EXPECT_EQ(window.renderer.lazy_skips(), kept + 1);
    EXPECT_EQ(window.text_widget("turn 28"), bubble_text);
    EXPECT_NE(window.text_widget("1 matches"), nullptr) << "the library's summary follows the search";

    // Another session: other turns are shown.
    app.update(SelectSession{"/s/2.jsonl"});
    window.show(app);
    EXPECT_EQ(window.text_widget("turn 28"), nullptr);
}

}  // namespace
}  // namespace desktop
