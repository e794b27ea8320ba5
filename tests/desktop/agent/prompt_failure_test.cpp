/*
 * Checks the wording of a failed prompt and the retry count that goes into it.
 * note_auto_retry_start and note_auto_retry_end fold the agent's events into an AutoRetryState,
 * which describe_prompt_failure reads when the error looks like an upstream timeout. Other errors
 * are worded like failed commands and leave the count out. prompt_failed_error supplies the error
 * text from the response.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/agent/prompt_failure.hpp"
#include "json/tree.hpp"

namespace desktop::agent {
namespace {

nlohmann::json parse(const char* text) { return *json::parse_tree(text); }

constexpr const char* kTimeoutTail =
    "Likely cause: provider latency or a custom gateway/base URL timeout. "
    "Try again, use a smaller or faster model, or increase the proxy timeout.";

TEST(AutoRetry, StartAndEndEvents) {
    AutoRetryState state;
    note_auto_retry_start(state, parse(R"({"type":"auto_retry_start","attempt":2,"maxAttempts":3})"));
    EXPECT_EQ(state, (AutoRetryState{2, 3}));
    // Without an attempt number the start event adds one to the count, so 2 becomes 3. A maximum
    // of -1 is not a count, and the earlier 3 stays.
    note_auto_retry_start(state, parse(R"({"type":"auto_retry_start","maxAttempts":-1})"));
    EXPECT_EQ(state, (AutoRetryState{3, 3}));
    note_auto_retry_end(state, parse(R"({"type":"auto_retry_end","attempt":1.0})"));
    EXPECT_EQ(state.attempt, 3u) << "a float is not a count";
    // A valid number in the end event replaces the count, even above the maximum of 3.
    note_auto_retry_end(state, parse(R"({"type":"auto_retry_end","attempt":7})"));
    EXPECT_EQ(state.attempt, 7u);

    // Adding one here would wrap round to 0, which reads as no retries at all.
    AutoRetryState full{UINT64_MAX, std::nullopt};
    note_auto_retry_start(full, parse(R"({"type":"auto_retry_start"})"));
    EXPECT_EQ(full.attempt, UINT64_MAX) << "saturates";
}

TEST(DescribePromptFailure, GatewayTimeoutWithRetries) {
    AutoRetryState state;
    note_auto_retry_start(state, parse(R"({"type":"auto_retry_start","attempt":2,"maxAttempts":3})"));
    // The phrase is recognised in mixed letter case and without a 504 in the error. The details
    // are trimmed but keep their letter case.
    EXPECT_EQ(describe_prompt_failure(" upstream said GATEWAY Timeout ", std::nullopt, state),
              std::string("Provider request timed out upstream (HTTP 504). Automatic retries exhausted (2/3). ") +
                  kTimeoutTail + " Details: upstream said GATEWAY Timeout");
}

TEST(DescribePromptFailure, RetryCountForms) {
    struct Case {
        AutoRetryState state;
        const char* count;
    };
    // A maximum that is missing or 0 gives a plain count, so {3, 0} reads "3 retries" and not
    // "3/0". The singular is used for 1 only.
    const Case cases[] = {{{1, std::nullopt}, "1 retry"}, {{2, std::nullopt}, "2 retries"}, {{3, 0}, "3 retries"},
                          {{1, 4}, "1/4"}};
    for (const auto& c : cases)
        EXPECT_EQ(describe_prompt_failure("HTTP 504", std::nullopt, c.state),
                  fmt::format("Provider request timed out upstream (HTTP 504). Automatic retries exhausted ({}). {} "
                              "Details: HTTP 504",
                              c.count, kTimeoutTail));
}

// The count starts at 0 and each event adds one: 0, 1, 2. With no maximum known, the text shows
// the plain count.
TEST(DescribePromptFailure, TwoStartsWithoutAttemptCountTwoRetries) {
    AutoRetryState state;
    note_auto_retry_start(state, parse(R"({"type":"auto_retry_start"})"));
    note_auto_retry_start(state, parse(R"({"type":"auto_retry_start"})"));
    EXPECT_NE(describe_prompt_failure("upstream timeout", std::nullopt, state).find("(2 retries)."), std::string::npos);
}

TEST(DescribePromptFailure, NoRetriesAndLongDetails) {
    const std::string error = "http 504 " + std::string(300, 'z');
    // An empty state leaves the retry sentence out. The details have 9 + 300 = 309 characters and
    // are cut to 89 + the ellipsis + 89; the first 89 are "http 504 " and 80 of the z's.
    const std::string text = describe_prompt_failure(error, std::nullopt, {});
    EXPECT_EQ(text, std::string("Provider request timed out upstream (HTTP 504). ") + kTimeoutTail +
                        " Details: http 504 " + std::string(80, 'z') + "\xE2\x80\xA6" + std::string(89, 'z'));
}

TEST(DescribePromptFailure, OtherErrorsAreDescribedLikeCommands) {
    // The state holds 3 of 5 retries, yet the text does not mention them, because this error is
    // not a timeout.
    EXPECT_EQ(describe_prompt_failure("rate limited", parse(R"({"summary":"Slow down","hints":["Wait"]})"), {3, 5}),
              "rate limited Slow down Actions: Wait");
    EXPECT_EQ(prompt_failed_error(parse(R"({"type":"response","command":"prompt","success":false})")),
              "RPC prompt failed");
    EXPECT_EQ(prompt_failed_error(parse(R"({"error":" as sent "})")), " as sent ");
}

}  // namespace
}  // namespace desktop::agent
