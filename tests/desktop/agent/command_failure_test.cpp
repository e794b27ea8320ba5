/*
 * Checks how an error string and optional JSON hints become one line of text for the user.
 * describe_command_failure joins the parts, and command_failed_text puts the readable command name
 * in front of the result. not_acknowledged_text covers a command that got no answer and works from
 * raw output text instead. response_error_text and response_hints take the inputs for these out of
 * a response.
 */
#include <gtest/gtest.h>

#include "desktop/agent/command_failure.hpp"
#include "json/tree.hpp"

namespace desktop::agent {
namespace {

// The parse result is dereferenced unchecked, so the literals passed in must be valid JSON.
std::optional<nlohmann::json> hints(const char* text) { return *json::parse_tree(text); }

struct DescribeCase {
    const char* name;
    std::string error;
    std::optional<nlohmann::json> hints;
    std::string expected;
};

TEST(DescribeCommandFailure, Cases) {
    // The trimmed parts are joined by single spaces: error, summary, then "Actions:" and the
    // hints. Hints that are blank or not strings are skipped, so "Check the key", " ", 7 and
    // "Retry later " leave two. A summary the error already contains, ignoring letter case, is not
    // repeated.
    const DescribeCase cases[] = {
        {"blank error", "  \n", std::nullopt, "RPC command failed"},
        {"trimmed error", "  model not found \n", std::nullopt, "model not found"},
        {"hints not an object", "boom", hints(R"(["a"])"), "boom"},
        {"summary and actions", "boom",
         hints(R"({"summary":" Provider rejected the key ","hints":["Check the key"," ",7,"Retry later "]})"),
         "boom Provider rejected the key Actions: Check the key Retry later"},
        {"summary repeated in other letter case", "Error: Invalid API KEY given",
         hints(R"({"summary":"invalid api key","hints":["Update it"]})"), "Error: Invalid API KEY given Actions: Update it"},
        {"blank summary and only blank hints", "boom", hints(R"({"summary":"  ","hints":[" ",""]})"), "boom"},
        {"summary not a string, hints not an array", "boom", hints(R"({"summary":3,"hints":"do it"})"), "boom"},
        {"blank error with a summary", "", hints(R"({"summary":"Timed out"})"), "RPC command failed Timed out"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_command_failure(c.error, c.hints), c.expected) << c.name;
}

TEST(DescribeCommandFailure, LongErrorIsShortenedTo240Characters) {
    // The 400 characters become 119 + the ellipsis + 119 = 239: one of the 240 goes to the
    // ellipsis and the other 239 are halved, rounding down. The ellipsis is one character but
    // three bytes in UTF-8.
    const std::string error = std::string(200, 'a') + std::string(200, 'b');
    const std::string described = describe_command_failure(error, std::nullopt);
    EXPECT_EQ(described, std::string(119, 'a') + "\xE2\x80\xA6" + std::string(119, 'b'));
}

TEST(CommandFailureTexts, Table) {
    // Underscores turn into spaces in the prefix only; the error text after it keeps the command's
    // real name.
    EXPECT_EQ(command_failed_text("set_session_name", "RPC set_session_name failed", std::nullopt),
              "set session name failed: RPC set_session_name failed");
    EXPECT_EQ(command_failed_text("new_session", " no parent ", hints(R"({"hints":["Pick one"]})")),
              "new session failed: no parent Actions: Pick one");
    EXPECT_EQ(not_acknowledged_text("new_session", " \n "), "RPC new_session was not acknowledged");
    EXPECT_EQ(not_acknowledged_text("prompt", "\n  panicked at main\n"), "RPC prompt was not acknowledged: panicked at main");
    // Raw output is cut harder than an error: 500 characters become 59 + the ellipsis + 59 = 119.
    const std::string long_err(500, 'x');
    EXPECT_EQ(not_acknowledged_text("prompt", long_err),
              "RPC prompt was not acknowledged: " + std::string(59, 'x') + "\xE2\x80\xA6" + std::string(59, 'x'));
}

TEST(CommandFailureTexts, ResponseErrorAndHints) {
    // The error comes back untrimmed, as trimming is left to the describing step. An error that is
    // not a string counts as absent, and the fallback then names the command.
    const auto with_error = *json::parse_tree(R"({"error":"  spaced  ","errorHints":{"summary":"s"}})");
    EXPECT_EQ(response_error_text(with_error, "new_session"), "  spaced  ");
    EXPECT_EQ(response_hints(with_error), hints(R"({"summary":"s"})"));
    const auto without = *json::parse_tree(R"({"error":5})");
    EXPECT_EQ(response_error_text(without, "set_session_name"), "RPC set_session_name failed");
    EXPECT_EQ(response_hints(without), std::nullopt);
}

}  // namespace
}  // namespace desktop::agent
