/*
 * Runs send_command against a test agent program and checks both what the child received and what
 * the caller gets back. A test picks the child's behaviour through KIVO_TEST_AGENT_* variables,
 * sends one request, then compares the result with the fixture's records: runs() for arguments,
 * profile and request line, exits() for children that ended. The variables have to be set before
 * the call, because the child takes its behaviour from the environment. The result has three
 * shapes: an error text, success without data, and success with a JSON value.
 */
#include <gtest/gtest.h>

#include "agent_fixture.hpp"
#include "desktop/agent/agent_process.hpp"
#include "desktop/agent/rpc_request.hpp"
#include "desktop/agent/send_command.hpp"

namespace desktop::agent {
namespace {

using test_support::ScopedEnv;

class SendCommand : public AgentFixture {};

TEST_F(SendCommand, FreshSessionStartsTheAgentWithTheRoute) {
    auto data = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session",
                             PromptRoute{"ops", "anthropic", "claude-x"});
    ASSERT_TRUE(data) << data.error();
    // The result is an expected around an optional. The line above rules out an error and this one
    // an answer without data; only after both is the double dereference below valid.
    ASSERT_TRUE(*data);
    EXPECT_EQ((**data)["cancelled"], false);
    EXPECT_TRUE(std::filesystem::is_regular_file((**data)["sessionFile"].get<std::string>()));

    const auto logged = runs();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["args"], nlohmann::json::parse(
                                     R"(["--mode","rpc","--no-migrations","--provider","anthropic","--model","claude-x"])"));
    // The first route field reaches the child outside its arguments; only the provider and the
    // model became options above.
    EXPECT_EQ(logged[0]["profile"], "ops");
    // The logged request is a string and is compared as text, so key order and the lack of spaces
    // are checked along with the values.
    EXPECT_EQ(logged[0]["request"], R"({"id":"desktop-new-session","type":"new_session"})");
    EXPECT_EQ(exits(), 1u) << "the child was waited for";
}

TEST_F(SendCommand, BranchedSessionStartsTheAgentOnTheParent) {
    const auto parent = make_session("parent.jsonl");
    auto data = send_command(locator, parent.string(), new_session_request(parent.string()), "new_session",
                             PromptRoute{"ops", "anthropic", "claude-x"});
    ASSERT_TRUE(data) << data.error();
    const auto logged = runs();
    ASSERT_EQ(logged.size(), 1u);
    // The route is the same as in the fresh case, yet neither provider nor model shows up:
    // --session with the parent path takes their place.
    EXPECT_EQ(logged[0]["args"],
              nlohmann::json({"--mode", "rpc", "--no-migrations", "--session", parent.string()}));
    EXPECT_FALSE(logged[0].contains("profile"));
    // nlohmann::json keeps object keys sorted, so dump() writes id, parentSession, type in that
    // order however they are listed here.
    EXPECT_EQ(logged[0]["request"], nlohmann::json({{"id", "desktop-new-session"},
                                                    {"parentSession", parent.string()},
                                                    {"type", "new_session"}})
                                        .dump());
}

TEST_F(SendCommand, RenameAnswersWithoutData) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "crlf");  // answer lines end with "\r\n"
    const auto session = make_session("named.jsonl");
    auto data = send_command(locator, session.string(), set_session_name_request("Release"), "set_session_name",
                             std::nullopt);
    ASSERT_TRUE(data) << data.error();
    // Success without data: the outer expected holds a value and the optional inside it is empty.
    EXPECT_FALSE(*data);
    EXPECT_NE(test_support::read_file(session).find(R"("name":"Release")"), std::string::npos);
}

TEST_F(SendCommand, FailedAnswerIsDescribed) {
    // The variable takes a comma-separated list, so one child can combine behaviours.
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "fail,other_response");
    ScopedEnv error("KIVO_TEST_AGENT_ERROR", " no such session ");
    ScopedEnv hints("KIVO_TEST_AGENT_HINTS", R"({"summary":"Session missing","hints":["Pick another"]})");
    auto data = send_command(locator, std::string("/nowhere.jsonl"), set_session_name_request("x"), "set_session_name",
                             std::nullopt);
    // The text is put together from three sources: the command name with spaces for underscores,
    // the error with its outer blanks trimmed, then the hint summary and the hints after
    // "Actions:".
    EXPECT_EQ(data, std::unexpected(std::string(
                        "set session name failed: no such session Session missing Actions: Pick another")));
    // A failed answer must not leave the child behind; its exit is recorded before send_command
    // returns.
    EXPECT_EQ(exits(), 1u);
}

TEST_F(SendCommand, ChildThatExitsWithoutAnswering) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "exit");
    auto silent = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session", std::nullopt);
    EXPECT_EQ(silent, std::unexpected(std::string("RPC new_session was not acknowledged")));

    // The mode is still "exit". What the child wrote to standard error is trimmed of blanks and
    // line ends and joined after a colon; with nothing written, as above, the colon is left out
    // too.
    ScopedEnv why("KIVO_TEST_AGENT_STDERR", "\n  thread 'main' panicked: no config  \n");
    auto told = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session", std::nullopt);
    EXPECT_EQ(told, std::unexpected(std::string("RPC new_session was not acknowledged: thread 'main' panicked: no config")));
}

TEST_F(SendCommand, AMegabyteOfStandardErrorBeforeTheAnswerDoesNotStall) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "stderr_1mb");
    // A pipe holds far less than a megabyte. If standard error were not read while waiting for the
    // answer, the child would block in its write and both sides would wait forever.
    auto data = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session", std::nullopt);
    ASSERT_TRUE(data) << data.error();

    ScopedEnv silent_mode("KIVO_TEST_AGENT_MODE", "stderr_1mb,exit");
    auto lost = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session", std::nullopt);
    ASSERT_FALSE(lost);
    // The middle of the noise is left out; its start and end are what the text shows, line
    // ends as the child wrote them (the test agent's standard error is in text mode on Windows).
#ifdef _WIN32
    const std::string newline = "\r\n";
#else
    const std::string newline = "\n";
#endif
    // Both sides of the ellipsis hold 59 characters. The tail is 46 e's, one newline and the 12
    // characters of "end of noise", or 45 e's and two line end characters on Windows, which is why
    // the newline's size is subtracted. The ellipsis is one character in three UTF-8 bytes, so the
    // excerpt has 119 characters.
    EXPECT_EQ(lost.error(), "RPC new_session was not acknowledged: " + std::string(59, 'e') + "\xE2\x80\xA6" +
                                std::string(47 - newline.size(), 'e') + newline + "end of noise");
}

TEST_F(SendCommand, UnparsableOutputEndsTheCommand) {
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "garbage");
    auto data = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session", std::nullopt);
    ASSERT_FALSE(data);
    EXPECT_TRUE(data.error().starts_with("Failed to parse RPC output: ")) << data.error();
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(SendCommand, RequestThatCannotBeWritten) {
    // A request larger than a pipe holds, to a child that ends without reading it.
    ScopedEnv mode("KIVO_TEST_AGENT_MODE", "exit_now");
    auto data = send_command(locator, std::nullopt, set_session_name_request(std::string(1 << 20, 'n')),
                             "set_session_name", std::nullopt);
    ASSERT_FALSE(data);
    EXPECT_TRUE(data.error().starts_with("Failed to write RPC command: ")) << data.error();
}

TEST_F(SendCommand, MissingPipesAreNamedInOrder) {
    // The second row lacks both the output and the error pipe and expects the stdout text, which
    // fixes that stdout is checked before stderr.
    const struct {
        platform::Stdio in, out, err;
        const char* text;
    } cases[] = {
        {platform::Stdio::Null, platform::Stdio::Pipe, platform::Stdio::Pipe, "RPC stdin is unavailable"},
        {platform::Stdio::Pipe, platform::Stdio::Null, platform::Stdio::Null, "RPC stdout is unavailable"},
        {platform::Stdio::Pipe, platform::Stdio::Pipe, platform::Stdio::Null, "RPC stderr is unavailable"},
    };
    for (const auto& c : cases) {
        platform::ProcessSpec spec = platform::command(agent, {"--mode", "rpc"});
        spec.stdin_mode = c.in;
        spec.stdout_mode = c.out;
        spec.stderr_mode = c.err;
        // Spawning succeeds with a null stream; the refusal comes from take_streams. A child
        // therefore exists in each round and has to be waited for.
        auto process = platform::Process::spawn(spec);
        ASSERT_TRUE(process);
        auto streams = take_streams(*process, StreamDrain::Keep::Text);
        ASSERT_FALSE(streams);
        EXPECT_EQ(streams.error(), c.text);
        (void)process->wait();
    }
}

TEST_F(SendCommand, OptionLikeProviderNeverStartsAChild) {
    // On the command line "--help" would be read as an option instead of the value of --provider,
    // so the route is refused before anything is spawned, as the empty run log shows.
    auto data = send_command(locator, std::nullopt, new_session_request(std::nullopt), "new_session",
                             PromptRoute{"main", "--help", "m"});
    EXPECT_EQ(data, std::unexpected(std::string(
                        "The provider \"--help\" begins with \"-\" and cannot be passed to the agent")));
    EXPECT_TRUE(runs().empty());
}

}  // namespace
}  // namespace desktop::agent
