// A prompt sent to a session further down the list than the snapshot previews: the reloads
// update asks for read that session too, so its delivery is seen. Real session files, the
// real index and the real reload tasks; no agent, no Qt.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app_fixture.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/snapshot/collect_sections.hpp"
#include "desktop/snapshot/session_lines.hpp"
#include "desktop/snapshot/session_rows.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using namespace snapshot_test;

class NoProcesses final : public ProcessLister {
public:
    std::optional<std::string> list() const override { return std::string(); }
};

// kPreviewSessions + 1 sessions, the last one the oldest, so the list puts it outside the
// previewed rows.
class FollowedSessionReload : public test_support::KivoTree {
protected:
    std::vector<std::string> paths;
    Services services;

    void SetUp() override {
        const auto now = fs::file_time_type::clock::now();
        for (std::size_t i = 0; i <= kPreviewSessions; ++i) {
            const auto path = tmp / "sessions" / fmt::format("s{:02}.jsonl", i);
            test_support::write_file(path, lines({header_line(fmt::format("id{}", i)),
                                                  message_line(fmt::format("u{}", i), "", user_text("earlier"))}));
            fs::last_write_time(path, now - std::chrono::minutes(10 + i));
            paths.push_back(path.string());
        }
        LoadEnvironment env = LoadEnvironment::real();
        env.tcp_probe = [](std::string_view, std::uint16_t, std::chrono::milliseconds) { return false; };
        env.processes = std::make_shared<NoProcesses>();
        DesktopContext context;
        context.cwd = tmp.path().string();
        services.sleep = [](std::chrono::milliseconds) {};
        services.snapshot_sources = {
            [context] { return context; },
            [env](std::vector<session_index::SessionIndexRow> rows, DesktopContext ctx,
                  const std::shared_ptr<CredentialLookup>& credentials, std::span<const std::string> also) {
                return collect_snapshot_sections(rows, std::move(ctx), env, credentials, also);
            },
            [env] { return std::make_shared<CredentialLookup>(env); }};
    }

    // Appends a line to a session file the way the agent does, keeping its old time so the
    // list order stays as it was.
    static void agent_writes(const std::string& path, const std::string& line) {
        const auto when = fs::last_write_time(path);
        std::ofstream(path, std::ios::app | std::ios::binary) << line << "\n";
        fs::last_write_time(path, when);
    }

    // Runs the reload update asked for and hands its snapshot back; the next task.
    UpdateResult reload(DesktopApp& app, const UpdateResult& task) {
        EXPECT_TRUE(task && (std::holds_alternative<ReloadSnapshotTask>(task->as_variant()) ||
                             std::holds_alternative<DelayedReloadTask>(task->as_variant())));
        if (!task) return std::nullopt;
        return app.update(run(*task, services));
    }
};

TEST_F(FollowedSessionReload, APromptToASessionBelowThePreviewedRowsIsSeenOnceItsTurnIsWritten) {
    const LoadedSnapshot start = load_snapshot_and_credentials(services.snapshot_sources);
    ASSERT_EQ(start.snapshot->sessions.size(), paths.size());
    const std::string target = paths.back();
    ASSERT_EQ(start.snapshot->sessions.back().path, target);
    ASSERT_FALSE(start.snapshot->previews.contains(target));

    DesktopApp app = DesktopApp::create(start.snapshot, start.credentials).app;
    app.verification_loading = false;
    app.update(SelectSession{target});
    app.update(UpdateChatPrompt{"hello there"});
    ASSERT_EQ(app.update(SendChatPrompt{}),
              DesktopTask(PromptTask{"hello there", target, std::nullopt, tmp.path().string()}));

    UpdateResult task = app.update(
        ChatPromptFinished{RpcPromptAccepted{"hello there", false, target, "0123456789abcdef-0123456789abcdef"}});
    ASSERT_EQ(task, DesktopTask(ReloadSnapshotTask{.explicit_refresh = false, .also_preview = {target}}));

    // Not written yet: waited for.
    task = reload(app, task);
    EXPECT_EQ(app.delivery.phase(), DeliveryState::AwaitingWrite);
    EXPECT_EQ(app.delivery.awaited_reloads(), 1);
    ASSERT_TRUE(std::holds_alternative<DelayedReloadTask>(task->as_variant()));

    // The agent persists the prompt: the next reload shows it and follows the run.
    agent_writes(target, message_line("p", "u12", user_text("hello there")));
    task = reload(app, task);
    EXPECT_FALSE(app.delivery.awaited_prompt());
    EXPECT_EQ(app.delivery.awaited_reloads(), 0);
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Running);
    EXPECT_EQ(app.delivery.running_session(), target);
    EXPECT_EQ(app.selected_session, target);
    EXPECT_FALSE(app.delivery.failed_prompt());
    ASSERT_TRUE(task);
    EXPECT_EQ(*task, DesktopTask(DelayedReloadTask{.delay = std::chrono::milliseconds(450), .also_preview = {target}}));

    // The reply ends the polling; no notice at any point.
    agent_writes(target, message_line("r", "p", snapshot_test::assistant(R"([{"type":"text","text":"hi"}])")));
    task = reload(app, task);
    EXPECT_EQ(app.delivery.phase(), DeliveryState::Idle);
    EXPECT_FALSE(app.delivery.running_session());
    EXPECT_FALSE(task && (std::holds_alternative<DelayedReloadTask>(task->as_variant()) ||
                          std::holds_alternative<ReloadSnapshotTask>(task->as_variant())))
        << "the polling has ended";
    EXPECT_FALSE(app.status && app.status->is_error) << app.status->text;
    ASSERT_TRUE(app.selected_preview());
    EXPECT_EQ(app.selected_preview()->turns.back().body, "hi");
}

}  // namespace
}  // namespace desktop
