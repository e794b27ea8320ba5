/*
 * Passes task values to run_task and checks the message that comes back. Each task type has its
 * own alternative in the DesktopMessage variant, so unpacking the expected one is part of the
 * check: std::get throws if another is held. The tasks share the fixture's Services, whose locator
 * points at a test agent installed in the temporary tree, and the credential and trust data live
 * under the tree's agent directory.
 */
#include <gtest/gtest.h>

#include "desktop/app/desktop_task.hpp"
#include "desktop/app/prompt_task.hpp"
#include "desktop/common/workspace_trust.hpp"
#include "json/tree.hpp"
#include "support/kivo_tree.hpp"
#include "support/test_agent.hpp"

namespace desktop {
namespace {

using test_support::ScopedEnv;

class AgentTasks : public test_support::KivoTree {
protected:
    // Members are initialised in declaration order and build on each other: the agent is installed
    // into bin, and services derives its locator from bin. Keep this order.
    std::filesystem::path bin = tmp / "app" / "bin";
    std::filesystem::path agent = test_support::install_test_agent(bin);
    // Both variables start out unset, so values left in the outer environment cannot change what
    // the test agent does.
    ScopedEnv mode{"KIVO_TEST_AGENT_MODE", std::nullopt};
    ScopedEnv log{"KIVO_TEST_AGENT_LOG", std::nullopt};
    Services services = [&] {
        Services s;
        // The first argument is the path of the desktop program, beside which the agent was
        // installed; the second is a directory these tests put nothing in.
        s.agent_locator = agent::AgentLocator(bin / "kivo_desktop", tmp / "elsewhere");
        return s;
    }();
};

TEST(PromptAcceptedFromResponse, Table) {
    struct Case {
        const char* data;
        std::optional<std::string> path;
        std::optional<std::string> id;
    };
    // A path is taken over with its outer blanks, but one made only of blanks counts as absent. An
    // id that is not a string is dropped without failing the whole response, as is data that is
    // not an object.
    const Case cases[] = {
        {nullptr, std::nullopt, std::nullopt},
        {R"("not an object")", std::nullopt, std::nullopt},
        {R"({"sessionFile":" /s/a.jsonl ","sessionId":"abc"})", " /s/a.jsonl ", "abc"},
        {R"({"sessionFile":"  ","sessionId":7})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<nlohmann::json> data;
        // The optional stays empty for the null row, which stands for success without data. The
        // result is dereferenced unchecked, so each row must hold valid JSON.
        if (c.data) data = *json::parse_tree(c.data);
        EXPECT_EQ(prompt_accepted_from_response("hi", true, data), (RpcPromptAccepted{"hi", true, c.path, c.id}))
            << (c.data ? c.data : "none");
    }
}

TEST_F(AgentTasks, PromptTaskEndsWithChatPromptFinished) {
    const DesktopMessage message =
        run_task(PromptTask{"Write the notes", std::nullopt, PromptRoute{"main", "openai", "gpt-x"}, ""}, services);
    const auto* finished = std::get_if<ChatPromptFinished>(&message);
    ASSERT_NE(finished, nullptr);
    ASSERT_TRUE(finished->result) << finished->result.error();
    EXPECT_EQ(finished->result->prompt, "Write the notes");
    EXPECT_TRUE(finished->result->created_new_session);
    ASSERT_TRUE(finished->result->session_path);
    EXPECT_TRUE(std::filesystem::is_regular_file(*finished->result->session_path));
    EXPECT_TRUE(finished->result->session_id);
}

TEST_F(AgentTasks, TaskWorkingDirectoryIsSearchedForTheAgent) {
    // With the bundled copy gone, only the task's working directory is left to supply an agent.
    // That directory is empty in the first run, so the lookup fails.
    std::filesystem::remove(agent);
    const DesktopMessage missing = run_task(NewSessionTask{std::nullopt, std::nullopt, ""}, services);
    EXPECT_EQ(std::get<FreshSessionFinished>(missing).result,
              std::unexpected(std::string("Unable to locate the bundled kivo binary")));
    test_support::install_test_agent(tmp / "work" / "target" / "release");
    const NewSessionTask in_work{std::nullopt, std::nullopt, (tmp / "work").string()};
    // A workspace build is used only once the user trusts the workspace (the store of the
    // agent directory).
    const auto refused = std::get<FreshSessionFinished>(run_task(in_work, services)).result;
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("is not trusted"), std::string::npos) << refused.error();
    const auto store = trust_store_path(tmp / "agent");
    // Trusting takes the result of a scan made against the same store, so the scan comes first.
    // The store must be the one the task reads, or the second run would be refused like the first.
    ASSERT_TRUE(trust_workspace(*scan_workspace(tmp / "work", store), store));
    const DesktopMessage found =
        run_task(NewSessionTask{std::nullopt, std::nullopt, (tmp / "work").string()}, services);
    EXPECT_EQ(std::get<FreshSessionFinished>(found).result, "Fresh session created");
}

TEST_F(AgentTasks, SessionCommandMessages) {
    ScopedEnv cancel("KIVO_TEST_AGENT_MODE", "cancel");
    EXPECT_EQ(std::get<FreshSessionFinished>(run_task(NewSessionTask{}, services)).result,
              "New session creation was cancelled");
    EXPECT_EQ(std::get<SessionNameFinished>(run_task(RenameSessionTask{"n", std::nullopt, ""}, services)).result,
              std::unexpected(std::string("Select a session before renaming it")));
}

TEST_F(AgentTasks, CredentialMessagesUseTheAgentDirectory) {
    const DesktopMessage saved = run_task(SaveCredentialTask{"openai", "sk-1"}, services);
    EXPECT_EQ(std::get<ChatCredentialFinished>(saved).result, "Credential saved for openai");
    EXPECT_TRUE(std::filesystem::exists(tmp / "agent" / "auth.json"));
    // Runs after the save on purpose: the entry for openai has to be there to be removed.
    const DesktopMessage forgotten = run_task(ForgetCredentialTask{"openai"}, services);
    EXPECT_EQ(std::get<DefaultCredentialForgotten>(forgotten).result, "Removed saved credential for openai");
}

}  // namespace
}  // namespace desktop
