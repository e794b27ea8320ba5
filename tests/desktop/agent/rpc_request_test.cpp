/*
 * Fixes the exact bytes sent to the agent for prompts, new sessions and renames. The request
 * builders return JSON objects, and request_line turns one into compact text with sorted keys and
 * a closing newline. A changed key, id or space therefore fails the comparison.
 */
#include <gtest/gtest.h>

#include "desktop/agent/rpc_request.hpp"

namespace desktop::agent {
namespace {

struct RequestCase {
    const char* name;
    nlohmann::json request;
    // Includes the closing newline, which the cases append as an ordinary literal because \n
    // inside a raw one is two characters.
    const char* bytes;
};

TEST(RpcRequest, EachCommandIsOneCompactSortedLine) {
    // Line breaks inside a message are escaped, so the closing newline is the sole real one and
    // still marks the end of the request. A parent of nullopt leaves the key out, while an empty
    // path is sent as "".
    const RequestCase cases[] = {
        {"prompt", prompt_request("Fix the build"),
         R"({"id":"desktop-prompt","message":"Fix the build","type":"prompt"})"
         "\n"},
        {"prompt with quotes, tabs, lines and Chinese", prompt_request("say \"hi\"\n\t你好"),
         R"({"id":"desktop-prompt","message":"say \"hi\"\n\t你好","type":"prompt"})"
         "\n"},
        {"fresh session", new_session_request(std::nullopt),
         R"({"id":"desktop-new-session","type":"new_session"})"
         "\n"},
        {"branched session", new_session_request(std::string("/s/a b.jsonl")),
         R"({"id":"desktop-new-session","parentSession":"/s/a b.jsonl","type":"new_session"})"
         "\n"},
        {"branched from an empty path", new_session_request(std::string()),
         R"({"id":"desktop-new-session","parentSession":"","type":"new_session"})"
         "\n"},
        {"rename", set_session_name_request(" Release notes "),
         R"({"id":"desktop-set-session-name","name":" Release notes ","type":"set_session_name"})"
         "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(request_line(c.request), c.bytes) << c.name;
}

}  // namespace
}  // namespace desktop::agent
