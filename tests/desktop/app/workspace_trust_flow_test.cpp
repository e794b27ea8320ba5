// A cloned repository that plants a ./verify and a target/debug/kivo: nothing of it runs
// before the user trusts the folder, and what runs then does not see the provider keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_fixture.hpp"
#include "desktop/agent/agent_process.hpp"
#include "desktop/app/verify_task.hpp"
#include "platform/environment.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// Gives empty text for a file that can't be opened, so a missing marker and an empty one look
// alike here. The tests use fs::exists to show that nothing ran.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The temporary directory itself is the workspace. Both planted scripts append a line to the
// marker file with the key they see, so the marker records which program ran, in what order and
// with what environment.
class HostileWorkspace : public test_support::KivoTree {
protected:
    // The key has to be set in the test's own environment; otherwise an empty value in the marker
    // would prove nothing about what is passed on.
    test_support::ScopedEnv key{"OPENAI_API_KEY", "sk-do-not-leak"};
    fs::path marker = tmp / "ran";
    Services services;

    void SetUp() override {
        // Keeps trust decisions in the temporary directory, so each test starts with none and the
        // user's own store is not touched.
        services.trust_store = trust_store_path(tmp / "agent");
        // The shell expands the key variable when the script runs, not when it is planted. The
        // script also prints a valid record, so a trusted run ends in a recommendation and not in
        // a parse error.
        plant("verify",
              "#!/bin/sh\necho \"verify key=$OPENAI_API_KEY\" >> '" + marker.string() +
                  "'\necho "
                  "'{\"schema\":\"kivo.verify.recommendation.v1\",\"profile\":\"quick\",\"trigger_files\":[],"
                  "\"reason\":\"r\"}'\n");
        plant("target/debug/kivo", "#!/bin/sh\necho \"agent key=$OPENAI_API_KEY\" >> '" + marker.string() + "'\n");
    }
    // Overwrites a file that is already there, which is how the tests replace a helper after it
    // was trusted.
    void plant(const fs::path& relative, const std::string& script) const {
        test_support::write_file(tmp.path() / relative, script);
        fs::permissions(tmp.path() / relative, fs::perms::owner_all);
    }
    DesktopApp app() const {
        DesktopSnapshot snapshot;
        snapshot.context.cwd = platform::path_to_utf8(tmp.path());
        auto shared = std::make_shared<const DesktopSnapshot>(std::move(snapshot));
        return DesktopApp::create(shared, std::make_shared<const CredentialIndex>()).app;
    }
    // Runs tasks and feeds their messages back until update returns none.
    void settle(DesktopApp& state, std::optional<DesktopTask> task) {
        // The bound of 8 rounds keeps a cycle of tasks from hanging the test; a task still pending
        // after that fails the check below.
        for (int i = 0; task && i < 8; ++i) task = state.update(run(*task, services));
        EXPECT_FALSE(task);
    }
};

TEST_F(HostileWorkspace, NothingRunsUntilTrustedAndThenWithoutProviderKeys) {
    DesktopApp state = app();
    // app() hands back just the state, so the app is created again from the same snapshot to get
    // its first task too.
    auto start = DesktopApp::create(state.snapshot, state.credentials);
    ASSERT_TRUE(start.task);
    EXPECT_EQ(*start.task, DesktopTask(WorkspaceTrustTask{state.snapshot->context.cwd}));
    state = std::move(start.app);
    settle(state, start.task);

    // The trust check has run to its end by now, and looking at the programs did not start them.
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(state.verification_error, std::string(VERIFY_NOT_TRUSTED));
    // Loading must end although no helper ran, or the view would wait for an answer that isn't
    // coming.
    EXPECT_FALSE(state.verification_loading);
    EXPECT_TRUE(state.trust_question_open);
    // The agent is not taken from the workspace either, and the reason says why.
    const agent::AgentLocator locator =
        agent::AgentLocator(tmp / "app/bin/kivo_desktop", tmp.path()).with_trust_store(*services.trust_store);
    auto refused = agent::spawn_agent(locator, std::nullopt, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Unable to locate the bundled kivo binary: ")) << refused.error();
    EXPECT_NE(refused.error().find("is not trusted"), std::string::npos) << refused.error();
    EXPECT_FALSE(fs::exists(marker));

    // Asked once: a reload does not ask again after the user said not now.
    EXPECT_FALSE(state.update(DismissWorkspaceTrust{}));
    // Asking for the recommendation again repeats the check but doesn't reopen the dismissed
    // question, and the helper still doesn't run.
    settle(state, state.update(RequestVerificationRecommendation{}));
    EXPECT_FALSE(state.trust_question_open);
    EXPECT_FALSE(fs::exists(marker));

    // One message leads to a chain of tasks: the decision is stored, then the helper runs, and
    // settle follows the chain until the recommendation is in.
    settle(state, state.update(TrustWorkspace{}));
    ASSERT_TRUE(state.verification) << state.verification_error.value_or("");
    EXPECT_EQ(state.verification->profile, "quick");
    // One line means one run, and nothing after the equals sign means that the helper did not see
    // the key.
    EXPECT_EQ(read_all(marker), "verify key=\n");

    // The same locator that was refused above now succeeds, so trust is looked up at each spawn
    // and not when the locator is built.
    auto child = agent::spawn_agent(locator, std::nullopt, std::nullopt);
    ASSERT_TRUE(child) << child.error();
    (void)child->process.wait();
    // The wait before this line matters: without it the marker could be read before the agent has
    // written to it.
    EXPECT_EQ(read_all(marker), "verify key=\nagent key=\n");

    // A helper replaced after the decision does not run until trusted again.
    plant("verify", "#!/bin/sh\necho replaced >> '" + marker.string() + "'\n");
    settle(state, state.update(RequestVerificationRecommendation{}));
    // A changed helper has its own message, distinct from that of a folder never trusted. The
    // marker keeps its two lines, so the new script did not run.
    EXPECT_EQ(state.verification_error, std::string(VERIFY_CHANGED));
    EXPECT_EQ(read_all(marker), "verify key=\nagent key=\n");
}

// Works below DesktopApp to hit the gap between the check and the start. The task carries the
// digest of the trusted helper, and the file is replaced before the task runs, so the digest no
// longer fits and the run is refused.
TEST_F(HostileWorkspace, AHelperSwappedBetweenTheLookAndTheRunIsNotRun) {
    auto scanned = scan_workspace(tmp.path(), *services.trust_store);
    ASSERT_TRUE(scanned);
    ASSERT_TRUE(trust_workspace(*scanned, *services.trust_store));
    // Taken before the swap, so it describes the old content. at() throws if the scan did not list
    // the helper, which fails the test instead of passing on an empty digest.
    const std::string digest = scanned->programs.at("verify");
    plant("verify", "#!/bin/sh\necho swapped >> '" + marker.string() + "'\n");
    auto message = run(VerifyRecommendationTask{platform::path_to_utf8(tmp.path()), digest}, services);
    EXPECT_EQ(message, DesktopMessage(VerificationRecommendationLoaded{std::unexpected(std::string(VERIFY_CHANGED))}));
    EXPECT_FALSE(fs::exists(marker));
}

#endif

// Feeds the results of the trust check in by hand and starts no process, so it also runs on
// Windows. A scan without programs reports the helper as missing and opens no question, since
// there is nothing to decide.
TEST(WorkspaceTrustUpdate, AWorkspaceWithoutProgramsAsksNothing) {
    DesktopSnapshot snapshot;
    snapshot.context.cwd = "/work";
    DesktopApp state = test_support::app_of(std::move(snapshot));
    EXPECT_FALSE(state.update(WorkspaceTrustLoaded{WorkspaceTrustScan{"/work", {}, {}}}));
    EXPECT_FALSE(state.trust_question_open);
    EXPECT_EQ(state.verification_error, std::string(VERIFY_MISSING));
    // An unreadable store runs nothing and says so.
    state.verification_loading = true;
    EXPECT_FALSE(state.update(WorkspaceTrustLoaded{std::unexpected(std::string("bad store"))}));
    // The store's own error text is appended to the fixed message, so the user sees why it could
    // not be read.
    EXPECT_EQ(state.verification_error, std::string(VERIFY_TRUST_UNREADABLE) + "bad store");
}

}  // namespace
}  // namespace desktop
