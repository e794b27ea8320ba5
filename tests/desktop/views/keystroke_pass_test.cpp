// The Chat page's passes through the real renderer offscreen: what a keystroke builds again.

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chat_fixture.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/views/frame.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/leaf_nodes.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/qt/virtual_list_node.hpp"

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

// The bubbles are one lazy subtree keyed by the shown transcript's identity: kept while the page
// shows the same transcript, whatever else changed, and built again when it shows another one.
TEST_F(KeystrokePass, TheTranscriptIsKeptOnTheSameIdentityAndRebuiltOnAnother) {
    app.sidebar_collapsed = true;  // no library: the transcript is the page's one lazy subtree
    const auto read = take_transcript_task(app);
    ASSERT_TRUE(read);
    const auto generation = std::get<TranscriptTask>(read->as_variant()).generation;
    std::vector<ConversationTurnPreview> every_turn;
    for (int i = 0; i <= 30; ++i) every_turn.push_back(turn(i % 2 == 0 ? "You" : "Assistant", "turn " + std::to_string(i)));
    const SessionFileStamp as_read{100, 1};
    auto reload = [this](SessionFileStamp seen) {
        SnapshotLoaded message = loaded(*app.snapshot);
        message.files.stamps.emplace("/s/1.jsonl", seen);
        app.update(std::move(message));
    };

    ChatWindow window;
    window.show(app);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool kept;
        const char* last_turn;
    };
    const Step steps[] = {
        {"a keystroke", [&] { app.update(UpdateChatPrompt{"x"}); }, true, "turn 28"},
        {"the every-turn read arrives",
         [&] { app.update(TranscriptLoaded{"/s/1.jsonl", generation, as_read, preview(every_turn)}); }, false, "turn 30"},
        {"another keystroke", [&] { app.update(UpdateChatPrompt{"xy"}); }, true, "turn 30"},
        {"a reload that saw the file as read: another snapshot, the same transcript", [&] { reload(as_read); }, true,
         "turn 30"},
        {"a reload that saw it change: the read shows until the next one arrives", [&] { reload({101, 1}); }, true,
         "turn 30"},
        {"deselected and selected again: the preview",
         [&] {
             app.update(ClearSelectedSession{});
             take_transcript_task(app);
             app.update(SelectSession{"/s/1.jsonl"});
         },
         false, "turn 28"},
    };
    for (const Step& step : steps) {
        step.act();
        const std::size_t skips = window.renderer.lazy_skips();
        window.show(app);
        EXPECT_EQ(window.renderer.lazy_skips() - skips, step.kept ? 1u : 0u) << step.what;
        EXPECT_NE(window.text_widget(step.last_turn), nullptr) << step.what;
    }
}

// Rows the list builds later, as they scroll into view, read the turns the list was built for,
// even once the state no longer holds them.
TEST_F(KeystrokePass, RowsBuiltByScrollingReadTheTurnsTheListWasBuiltFor) {
    ChatWindow window;
    window.show(app);
    ASSERT_EQ(window.text_widget("turn 0"), nullptr) << "the list opens at its end";
    app = chat_app(chat_snapshot());
    ui::qt::VirtualListNode* list = nullptr;
    for (QWidget* w : window.renderer.widget()->findChildren<QWidget*>()) {
        if (auto* l = dynamic_cast<ui::qt::VirtualListNode*>(w)) list = l;
    }
    ASSERT_NE(list, nullptr);
    list->scroll_to(0);
    QCoreApplication::processEvents();
    EXPECT_NE(window.text_widget("turn 0"), nullptr);
}

// Whether the window shows what painting all of it again gives (the offscreen screen's grab
// reads the backing store, as the passes left it).
::testing::AssertionResult same_as_full_repaint(QWidget* window) {
    auto shown = [window] { return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage incremental = shown();
    window->repaint();
    const QImage full = shown();
    if (incremental.isNull() || incremental.size() != full.size()) return ::testing::AssertionFailure() << "no window image";
    QRect differing;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            if (incremental.pixel(x, y) != full.pixel(x, y)) differing |= QRect(x, y, 1, 1);
        }
    }
    if (differing.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixels in " << differing.x() << "," << differing.y() << " " << differing.width()
                                         << "x" << differing.height() << " differ from a full repaint";
}

// Filter keys on the library and on the Sessions page: notices and pills come and go, cards move,
// the list empties and fills again; each pass leaves exactly what a full repaint shows, and the
// Sessions page's cards keep their widgets when the search notice comes.
TEST_F(KeystrokePass, FilterKeysLeaveTheWindowAsAFullRepaintWould) {
    std::vector<SessionRow> rows;
    for (int i = 0; i < 8; ++i) rows.push_back(chat_row("/s/" + std::to_string(i) + ".jsonl", "Thread " + std::to_string(i), "/w/kivo", i % 2 == 0 ? "main" : "ops"));
    app = chat_app(chat_snapshot(std::move(rows)));
    app.sidebar_collapsed = false;
    for (const Tab tab : {Tab::Chat, Tab::Sessions}) {
        app.update(ClearSessionFilter{});
        app.update(SelectTab{tab});
        ChatWindow window;
        window.show(app);
        QWidget* first_title = window.text_widget("Thread 0");
        bool first_key = true;
        for (const char* typed : {"t", "th", "", "thread 3", "thread 3x", "thread 3xy", "", "thread", "thread 1", "t"}) {
            app.update(UpdateSessionFilter{typed});
            window.show(app);
            EXPECT_TRUE(same_as_full_repaint(window.renderer.widget())) << (tab == Tab::Chat ? "library, " : "page, ") << '"' << typed << '"';
            if (tab == Tab::Sessions && first_key) {
                EXPECT_EQ(window.text_widget("Thread 0"), first_title) << "the first card keeps its widgets under the notice";
            }
            first_key = false;
        }
    }
}

}  // namespace
}  // namespace desktop
