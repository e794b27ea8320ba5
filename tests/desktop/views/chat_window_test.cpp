// Chats through the real window offscreen: the stand-in agent sits where the desktop looks for
// the agent, prompts are typed into the composer and sent with its buttons, and the state and
// the rendered widgets are read back as the reloads bring the agent's writes in. Writes
// chat-final.png into this test's build directory.

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/common/workspace_trust.hpp"
#include "desktop/snapshot/turn_blocks.hpp"
#include "desktop/views/window_app.hpp"
#include "support/kivo_tree.hpp"
#include "support/test_agent.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;  // a bound on every wait; the steps take well under a second
constexpr const char* kComposer = "Message varnock…";

fs::path output_dir() {
    const char* dir = std::getenv("KIVO_TEST_BINARY_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}

// Hidden widgets are passed over, as assistive tools pass them over.
QAccessibleInterface* find_in(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& match) {
    if (root == nullptr || root->state().invisible) return nullptr;
    if (match(root)) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = find_in(root->child(i), match)) return found;
    return nullptr;
}

// The first widget of the window with this role and name, as assistive tools see it.
QAccessibleInterface* find(QWidget& window, QAccessible::Role role, const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    return find_in(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* i) {
        return i->role() == role && i->text(QAccessible::Name) == wanted;
    });
}

bool shows_text(QWidget& window, const std::string& text) {
    return find(window, QAccessible::StaticText, text) != nullptr;
}

// The chat-visible turns of the selected transcript as "role: text".
std::vector<std::string> turns_of(const DesktopApp& app) {
    std::vector<std::string> out;
    const SessionConversationPreview* preview = app.selected_preview();
    if (!preview) return out;
    for (const ConversationTurnPreview& turn : preview->turns)
        if (turn.chat_visible) out.push_back(turn.role_label + ": " + turn_output_text(turn));
    return out;
}

class ChatWindowTest : public test_support::KivoTree {
protected:
    fs::path session = tmp / "sessions" / "chat.jsonl";
    fs::path release = tmp / "release";
    fs::path log = tmp / "agent-log.jsonl";
    test_support::ScopedEnv log_env{"KIVO_TEST_AGENT_LOG", log.string()};
    test_support::ScopedEnv release_env{"KIVO_TEST_AGENT_RELEASE", release.string()};
    test_support::ScopedEnv error_env{"KIVO_TEST_AGENT_ERROR", "model overloaded"};
    std::unique_ptr<DesktopRunner> runner;

    void SetUp() override {
        ui::qt::ensure_application(desktop_window_settings());
        // The desktop looks for the agent in the workspace's target/debug among other places.
        test_support::install_test_agent(tmp / "target" / "debug");
        // ... once the workspace is trusted.
        const auto store = trust_store_path(tmp / "agent");
        ASSERT_TRUE(trust_workspace(*scan_workspace(tmp.path(), store), store));
        test_support::write_file(tmp / "agent" / "settings.json",
                                 R"({"defaultProvider": "openai", "defaultModel": "gpt-5", "desktopLanguage": "en"})");
        test_support::write_file(tmp / "agent" / "auth.json", R"({"openai": {"type": "api_key", "key": "sk-test"}})");
        write_session();
    }

    // A named session without turns that records its runtime, as the agent writes it.
    void write_session() const {
        test_support::write_file(session, R"({"type":"session","version":3,"id":"chat-1","timestamp":"2026-01-01T00:00:00.000Z","cwd":")" +
                                              tmp.path().string() + R"(","provider":"openai","modelId":"gpt-5"})" "\n"
                                              R"({"type":"session_info","id":"n1","timestamp":"2026-01-01T00:00:00.000Z","name":"Release notes"})" "\n");
    }
    void TearDown() override {
        runner.reset();
        ui::THEME_IS_LIGHT = 0;
    }

    const DesktopApp& app() const { return runner->app().state(); }
    QWidget& window() const { return runner->window(); }

    void start() {
        auto created = create_window(load_snapshot_and_credentials(standard_snapshot_sources()), desktop_window_settings());
        ASSERT_TRUE(created) << created.error().describe();
        runner = std::move(*created);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app().verification_loading; }, kWaitMs));
        // The delayed reloads wait 30 ms instead of their delay (no task runs while this is set).
        runner->services().sleep = [](std::chrono::milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
        // The session is chosen in the library of the sidebar, by its name.
        press("Open Pane");
        ASSERT_FALSE(app().sidebar_collapsed);
        QAccessibleInterface* row = find_in(QAccessible::queryAccessibleInterface(&window()), [](QAccessibleInterface* i) {
            return i->role() == QAccessible::Button && i->text(QAccessible::Name).startsWith("Release notes ");
        });
        ASSERT_NE(row, nullptr) << "the session's row in the library";
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return app().selected_session == session.string(); }, kWaitMs));
        QApplication::processEvents();
    }

    // Types into the composer the way a user does: focus, then one key event per character.
    void type_prompt(const std::string& text) {
        QAccessibleInterface* input = find(window(), QAccessible::EditableText, kComposer);
        ASSERT_NE(input, nullptr) << "the composer input";
        auto* widget = qobject_cast<QWidget*>(input->object());
        ASSERT_NE(widget, nullptr);
        widget->setFocus();
        QTest::keyClicks(widget, QString::fromStdString(text));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app().drafts.chat_prompt == text; }, kWaitMs));
        QApplication::processEvents();
    }

    // Presses a button by its action and handles exactly the batch the press queued.
    void press(const std::string& name) {
        QAccessibleInterface* button = find(window(), QAccessible::Button, name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_FALSE(button->state().disabled) << name;
        const std::size_t batches = runner->batches();
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::sendPostedEvents(&window(), QEvent::MetaCall);
        ASSERT_EQ(runner->batches(), batches + 1) << name;
    }

    std::string composer_text() {
        QAccessibleInterface* input = find(window(), QAccessible::EditableText, kComposer);
        return input != nullptr ? input->text(QAccessible::Value).toStdString() : "<no composer>";
    }

    // Waits until nothing is sent, awaited, queued or reloading, and the selected session's
    // every-turn read has come back.
    bool settled() {
        return QTest::qWaitFor(
            [&] {
                const DesktopApp& a = app();
                return !a.delivery.prompt_in_flight() && !a.delivery.awaited_prompt() && !a.delivery.running_session() &&
                       a.prompt_queue.empty() && !a.refreshing && a.delivery.phase() != DeliveryState::Dispatching &&
                       (!a.transcript_source || a.transcript_source->arrived);
            },
            kWaitMs);
    }

    // The delivery fields, the turns and the session file, for a failed wait.
    std::string describe() const {
        std::string out = "state " + std::to_string(int(app().delivery.phase())) + ", queued " +
                          std::to_string(app().prompt_queue.size()) + ", turns:";
        for (const auto& turn : turns_of(app())) out += " [" + turn + "]";
        return out + "\nsession file:\n" + test_support::read_file(session);
    }

    std::size_t agent_runs() const {
        std::size_t n = 0;
        for (const auto& line : test_support::read_agent_log(log)) n += line.contains("request") ? 1 : 0;
        return n;
    }
};

TEST_F(ChatWindowTest, APromptAndOneQueuedBehindItAreAnsweredInTheSelectedSession) {
    test_support::ScopedEnv mode{"KIVO_TEST_AGENT_MODE", "stall"};  // the reply waits for `release`
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(app().selected_preview() && !app().selected_preview()->turns.empty());

    ASSERT_NO_FATAL_FAILURE(type_prompt("hello agent"));
    ASSERT_NO_FATAL_FAILURE(press("Send"));
    // The batch of the press: the prompt is on its way, shown as a pending bubble.
    EXPECT_TRUE(app().delivery.prompt_in_flight());
    EXPECT_EQ(app().delivery.phase(), DeliveryState::Dispatching);
    EXPECT_EQ(app().drafts.chat_prompt, "");
    EXPECT_EQ(composer_text(), "");
    EXPECT_TRUE(shows_text(window(), "You · pending"));
    EXPECT_TRUE(shows_text(window(), "Dispatching"));
    EXPECT_TRUE(shows_text(window(), "hello agent"));

    // The agent writes the user turn and holds the reply: the thread shows it running.
    std::set<DeliveryState> seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen.insert(app().delivery.phase());
            return app().delivery.phase() == DeliveryState::Running && !turns_of(app()).empty() &&
                   (!app().transcript_source || app().transcript_source->arrived);
        },
        kWaitMs))
        << "state " << int(app().delivery.phase());
    EXPECT_TRUE(seen.contains(DeliveryState::Running));
    EXPECT_EQ(turns_of(app()), std::vector<std::string>{"You: hello agent"});
    EXPECT_FALSE(app().delivery.awaited_prompt()) << "the written turn ends the wait";
    EXPECT_EQ(app().delivery.running_session(), session.string());
    EXPECT_TRUE(shows_text(window(), "hello agent"));
    EXPECT_FALSE(shows_text(window(), "You · pending"));

    // A second prompt while the first runs goes into the queue.
    ASSERT_NO_FATAL_FAILURE(type_prompt("and a second one"));
    ASSERT_NO_FATAL_FAILURE(press("Queue Send"));
    ASSERT_EQ(app().prompt_queue.size(), 1u);
    EXPECT_EQ(app().prompt_queue.front().text, "and a second one");
    EXPECT_EQ(app().prompt_queue.front().session, session.string());
    EXPECT_EQ(composer_text(), "");
    EXPECT_TRUE(shows_text(window(), "You · pending"));
    EXPECT_TRUE(shows_text(window(), "and a second one"));
    EXPECT_TRUE(shows_text(window(), "1 queued message(s) will send automatically after the current reply completes."));
    EXPECT_EQ(agent_runs(), 1u);

    test_support::write_file(release, "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return turns_of(app()).size() == 4; }, kWaitMs)) << describe();
    ASSERT_TRUE(settled());
    QApplication::processEvents();
    EXPECT_EQ(turns_of(app()), (std::vector<std::string>{"You: hello agent", "Assistant: Done.",
                                                          "You: and a second one", "Assistant: Done."}));
    EXPECT_EQ(app().delivery.phase(), DeliveryState::Idle);
    EXPECT_EQ(app().selected_session, session.string());
    EXPECT_EQ(app().drafts.chat_prompt, "");
    EXPECT_EQ(composer_text(), "");
    EXPECT_TRUE(shows_text(window(), "and a second one"));
    EXPECT_TRUE(shows_text(window(), "Done."));
    EXPECT_FALSE(shows_text(window(), "You · pending"));
    EXPECT_TRUE(find(window(), QAccessible::Button, "Send") != nullptr) << "the composer is idle again";
    EXPECT_FALSE(app().sidebar_collapsed);

    // Both runs went to the selected session, the queued one after the first.
    const auto lines = test_support::read_agent_log(log);
    std::vector<std::string> requests;
    for (const auto& line : lines) {
        if (!line.contains("request")) continue;
        requests.push_back(nlohmann::json::parse(line["request"].get<std::string>()).value("message", ""));
        const auto args = line["args"].get<std::vector<std::string>>();
        EXPECT_NE(std::find(args.begin(), args.end(), session.string()), args.end());
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"hello agent", "and a second one"}));

    const QImage image = window().grab().toImage();
    const fs::path png = output_dir() / "chat-final.png";
    EXPECT_TRUE(image.save(QString::fromStdString(png.string()), "PNG")) << png;
}

// How the agent fails, and the error the status line shows.
struct Failure {
    const char* mode;
    const char* error;
};

TEST_F(ChatWindowTest, AFailedSendOffersRetryAndTheRetryIsAnswered) {
    const Failure failures[] = {
        {"fail", "Prompt failed: model overloaded"},  // the agent refuses the prompt
        {"exit", "RPC prompt was not acknowledged"},  // the agent ends before answering
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.mode);
        write_session();
        std::optional<test_support::ScopedEnv> mode;
        mode.emplace("KIVO_TEST_AGENT_MODE", failure.mode);
        ASSERT_NO_FATAL_FAILURE(start());

        ASSERT_NO_FATAL_FAILURE(type_prompt("please answer"));
        ASSERT_NO_FATAL_FAILURE(press("Send"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app().delivery.prompt_in_flight(); }, kWaitMs));
        ASSERT_TRUE(settled());
        QApplication::processEvents();
        EXPECT_EQ(app().delivery.phase(), DeliveryState::NeedsRetry);
        ASSERT_TRUE(app().delivery.failed_prompt());
        EXPECT_EQ(app().delivery.failed_prompt()->text, "please answer");
        EXPECT_EQ(app().delivery.failed_prompt()->session, session.string());
        ASSERT_TRUE(app().status);
        EXPECT_TRUE(app().status->is_error);
        EXPECT_TRUE(app().status->text.starts_with(failure.error)) << app().status->text;
        EXPECT_TRUE(turns_of(app()).empty());
        EXPECT_TRUE(shows_text(window(), app().status->text));
        EXPECT_TRUE(shows_text(window(),
                               "Last send failed before an answer arrived. Retry the same prompt in this thread."));

        // The agent works again: the retry sends the same prompt to the same session.
        mode.reset();
        ASSERT_NO_FATAL_FAILURE(press("Retry Send"));
        EXPECT_TRUE(app().delivery.prompt_in_flight());
        ASSERT_TRUE(QTest::qWaitFor([&] { return turns_of(app()).size() == 2; }, kWaitMs)) << describe();
        ASSERT_TRUE(settled());
        QApplication::processEvents();
        EXPECT_EQ(turns_of(app()), (std::vector<std::string>{"You: please answer", "Assistant: Done."}));
        EXPECT_EQ(app().delivery.phase(), DeliveryState::Idle);
        EXPECT_FALSE(app().delivery.failed_prompt());
        EXPECT_EQ(find(window(), QAccessible::Button, "Retry Send"), nullptr);
        EXPECT_TRUE(shows_text(window(), "Done."));
        runner.reset();
        fs::remove(log);
    }
}

}  // namespace
}  // namespace desktop
