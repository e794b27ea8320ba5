/*
 * Checks how the new-session and rename tasks turn the outcome of one agent command into a single
 * text. Success, including a cancelled creation, comes back as a value, and a failure as an
 * unexpected string that starts with the command's words. The run log of the fixture shows whether
 * a child was started at all.
 */
#include <gtest/gtest.h>

#include "agent_fixture.hpp"
#include "desktop/agent/session_commands.hpp"

namespace desktop::agent {
namespace {

using test_support::ScopedEnv;

class SessionCommands : public AgentFixture {};

TEST_F(SessionCommands, NewSessionWithAndWithoutParent) {
    EXPECT_EQ(new_session_task(locator, std::nullopt, PromptRoute{"main", "openai", "gpt-x"}), "Fresh session created");
    const auto parent = make_session("parent.jsonl");
    EXPECT_EQ(new_session_task(locator, parent.string(), PromptRoute{"main", "openai", "gpt-x"}),
              "Fresh branched session created");
    const auto logged = runs();
    ASSERT_EQ(logged.size(), 2u);
    // Runs are logged in the order they were started, so index 1 is the branched call. The route
    // passed with it leaves no trace in the arguments.
    EXPECT_EQ(logged[1]["args"], nlohmann::json({"--mode", "rpc", "--no-migrations", "--session", parent.string()}));
    // Two session files now: the fresh one and the branch, which names its parent.
    std::size_t branched = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp / "sessions"))
        if (test_support::read_file(entry.path()).find(R"("branchedFrom")") != std::string::npos) ++branched;
    EXPECT_EQ(branched, 1u);
}

TEST_F(SessionCommands, CancelledNewSessionIsASuccessText) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "cancel");
    EXPECT_EQ(new_session_task(locator, std::nullopt, std::nullopt), "New session creation was cancelled");
}

TEST_F(SessionCommands, FailuresCarryTheCommandWords) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "fail");
    // Set but empty: with no error text from the agent the message falls back to "RPC command
    // failed".
    ScopedEnv error("KIVO_TEST_AGENT_ERROR", "");
    EXPECT_EQ(new_session_task(locator, std::nullopt, std::nullopt),
              std::unexpected(std::string("new session failed: RPC command failed")));
    const auto session = make_session("s.jsonl");
    // Replaces the empty text while the mode stays "fail", so the second command reports the
    // agent's own words.
    ScopedEnv error2("KIVO_TEST_AGENT_ERROR", "locked");
    EXPECT_EQ(set_session_name_task(locator, "x", session.string()),
              std::unexpected(std::string("set session name failed: locked")));
}

TEST_F(SessionCommands, RenameWritesTheNameAndNeedsASession) {
    const auto session = make_session("s.jsonl");
    EXPECT_EQ(set_session_name_task(locator, "Release prep", session.string()), "Session name saved");
    EXPECT_NE(test_support::read_file(session).find(R"("name":"Release prep")"), std::string::npos);
    EXPECT_EQ(runs().size(), 1u);

    // Without a session path there is no file to rename, so the task fails on its own; the run
    // count stays at 1 from the rename above.
    EXPECT_EQ(set_session_name_task(locator, "x", std::nullopt),
              std::unexpected(std::string("Select a session before renaming it")));
    EXPECT_EQ(runs().size(), 1u) << "no child was started";
}

}  // namespace
}  // namespace desktop::agent
