#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "agent_fixture.hpp"
#include "desktop/agent/prompt_exchange.hpp"

namespace desktop::agent {
namespace {

using test_support::ScopedEnv;

class PromptExchange : public AgentFixture {};

TEST_F(PromptExchange, AcceptedIntoANewSessionAndWatchedToTheEnd) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "crlf");
    auto data = send_prompt(locator, "Summarise the repo", std::nullopt, PromptRoute{"main", "openai", "gpt-x"});
    ASSERT_TRUE(data) << data.error();
    ASSERT_TRUE(*data);
    const std::string file = (**data)["sessionFile"].get<std::string>();
    EXPECT_FALSE((**data)["sessionId"].get<std::string>().empty());

    const auto logged = runs();
    ASSERT_EQ(logged.size(), 1u);
    // Compared as text and not as JSON, so the key order and spacing of the request count too.
    EXPECT_EQ(logged[0]["request"], R"({"id":"desktop-prompt","message":"Summarise the repo","type":"prompt"})");
    EXPECT_EQ(logged[0]["profile"], "main");
    // The watcher reads on to "prompt_complete", then closes the input so the agent ends.
    EXPECT_TRUE(test_support::eventually([&] { return exits() == 1; }));
    // Read only after the exit was seen: the reply is written while the watcher runs, so an
    // earlier read could miss "Done.".
    const std::string content = test_support::read_file(file);
    EXPECT_NE(content.find("Summarise the repo"), std::string::npos);
    EXPECT_NE(content.find("Done."), std::string::npos);
}

TEST_F(PromptExchange, AcceptedWithoutASessionFile) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "no_session,other_response");
    const auto session = make_session("existing.jsonl");
    auto data = send_prompt(locator, "hi", session.string(), std::nullopt);
    ASSERT_TRUE(data) << data.error();
    ASSERT_TRUE(*data);
    // A reply without a session file still counts as accepted. The id checked next is the one
    // make_session put in the header of the existing file.
    EXPECT_FALSE((**data).contains("sessionFile"));
    EXPECT_EQ((**data)["sessionId"], "parent-id");
    EXPECT_TRUE(test_support::eventually([&] { return exits() == 1; }));
}

TEST_F(PromptExchange, TaskReturnsWhileTheRunGoesOn) {
    // In this mode the run is held until the release file exists. The checks before that file is
    // written therefore cannot race with the end of the run.
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "stall");
    const auto release = tmp / "release";
    ScopedEnv release_env_now("KIVO_TEST_AGENT_RELEASE", release.string());
    // Shared with the watcher thread, which may outlive a failing test.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The callback runs on the watcher's side at the end of the run, not when send_prompt returns.
    auto data = send_prompt(locator, "long job", std::nullopt, PromptRoute{"main", "openai", "gpt-x"},
                            [ended] { *ended = true; });
    ASSERT_TRUE(data) << data.error();
    EXPECT_FALSE(*ended);
    const std::string file = (**data)["sessionFile"].get<std::string>();
    EXPECT_EQ(test_support::read_file(file).find("Done."), std::string::npos) << "the reply is not written yet";
    EXPECT_EQ(exits(), 0u);
    // The file's existence is the signal; its content does not matter.
    test_support::write_file(release, "");
    EXPECT_TRUE(test_support::eventually([&] { return ended->load(); }));
    // No polling is needed here, because the callback comes after the child's exit and the log
    // already holds the marker.
    EXPECT_EQ(exits(), 1u) << "the end is reported once the child has exited";
    EXPECT_NE(test_support::read_file(file).find("Done."), std::string::npos);
}

TEST_F(PromptExchange, GatewayTimeoutAfterRetries) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "fail");
    // The retries are counted on the way to the final failure and come back as (3/3) in the text.
    // The 504 in the error selects the timeout wording.
    ScopedEnv retries("KIVO_TEST_AGENT_RETRIES", "3");
    ScopedEnv error("KIVO_TEST_AGENT_ERROR", "504 Gateway Timeout from upstream");
    auto data = send_prompt(locator, "hi", std::nullopt, PromptRoute{"main", "openai", "gpt-x"});
    EXPECT_EQ(data, std::unexpected(std::string(
                        "Prompt failed: Provider request timed out upstream (HTTP 504). Automatic retries exhausted "
                        "(3/3). Likely cause: provider latency or a custom gateway/base URL timeout. Try again, use a "
                        "smaller or faster model, or increase the proxy timeout. Details: 504 Gateway Timeout from "
                        "upstream")));
    EXPECT_EQ(exits(), 1u) << "a failed prompt's child is waited for";
}

TEST_F(PromptExchange, NotAcknowledgedAndStartFailures) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "stderr_1mb,exit");
    // A megabyte of stderr is more than a pipe usually holds, so the child would block on it, and
    // never exit, if stderr were not drained during the wait for an answer.
    auto lost = send_prompt(locator, "hi", std::nullopt, std::nullopt);
    ASSERT_FALSE(lost);
    EXPECT_TRUE(lost.error().starts_with("RPC prompt was not acknowledged: eee")) << lost.error().substr(0, 80);

    // This time the agent leaves without output, so the message has no colon and no details.
    ScopedEnv quiet("KIVO_TEST_AGENT_MODE", "exit");
    EXPECT_EQ(send_prompt(locator, "hi", std::nullopt, std::nullopt),
              std::unexpected(std::string("RPC prompt was not acknowledged")));

    // With the binary gone the failure moves to the locating step, before there is a process to
    // talk to.
    std::filesystem::remove(agent);
    EXPECT_EQ(send_prompt(locator, "hi", std::nullopt, std::nullopt),
              std::unexpected(std::string("Unable to locate the bundled kivo binary")));
}

TEST_F(PromptExchange, PromptThatCannotBeWritten) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "exit_now");
    // A prompt of 1 MiB does not fit into a usual pipe buffer, so the write has to meet the closed
    // end. A short one could be buffered and fail later as not acknowledged.
    auto data = send_prompt(locator, std::string(1 << 20, 'p'), std::nullopt, std::nullopt);
    ASSERT_FALSE(data);
    EXPECT_TRUE(data.error().starts_with("Failed to write RPC prompt: ")) << data.error();
}

TEST_F(PromptExchange, FailedPromptWithoutErrorText) {
    // The failure carries no usable text, so the general command wording is used behind the
    // "Prompt failed: " prefix.
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "fail");
    ScopedEnv error("KIVO_TEST_AGENT_ERROR", "");
    EXPECT_EQ(send_prompt(locator, "hi", std::nullopt, std::nullopt),
              std::unexpected(std::string("Prompt failed: RPC command failed")));
}

}  // namespace
}  // namespace desktop::agent
