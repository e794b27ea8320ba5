/*
 * Checks how stored session messages and entries become the messages given to a model.
 * to_model_message converts one message, or yields nothing when it is to be left out, and
 * push_context_messages applies this to entries and appends the results to a vector. A fake clock
 * is passed in, so the tests can tell a stored timestamp from one filled in at conversion and
 * count how often the time was read.
 */
#include <gtest/gtest.h>

#include "session/model_context.hpp"

using namespace session;

namespace {

// A clock that counts how often it is read.
struct FakeClock {
    std::int64_t now = 1'700'000'000'123;
    int reads = 0;
    // The returned function keeps a pointer to this object, so the FakeClock must outlive it. All
    // functions made from one FakeClock add to the same `reads`.
    session::WallClock clock() {
        return [this] {
            ++reads;
            return now;
        };
    }
};

// Sets just the three basic members; tests that need the cancelled or truncated state set it on
// the result.
BashExecutionMessage bash(std::string command, std::string output, std::int32_t exit_code) {
    BashExecutionMessage m;
    m.command = std::move(command);
    m.output = std::move(output);
    m.exit_code = exit_code;
    return m;
}

// The single text block of a converted user message.
std::string context_text(const SessionMessage& m) {
    FakeClock clock;
    auto converted = m.to_model_message(clock.clock());
    // Unexpected shapes come back as marker texts, so the caller's comparison fails with a
    // readable value instead of std::get throwing.
    if (!converted) return "<none>";
    const auto* user = converted->user();
    if (!user || user->content.is_text()) return "<not a block list>";
    const auto& blocks = std::get<std::vector<ContentBlock>>(user->content);
    if (blocks.size() != 1) return "<not one block>";
    const auto& text = std::get<TextContent>(blocks[0]);
    EXPECT_EQ(text.text_signature, std::nullopt);
    return text.text;
}

TEST(ModelContext, ShellCommandTexts) {
    struct Case {
        BashExecutionMessage message;
        std::string text;
    };
    // Exit code 130 is set along with `cancelled` to show that the cancel note takes the place of
    // the exit code line.
    auto cancelled = bash("sleep 9", "partial", 130);
    cancelled.cancelled = true;
    // An explicit false must behave like an unset member: the exit code is reported as usual.
    auto not_cancelled = bash("false", "", 1);
    not_cancelled.cancelled = false;
    auto truncated = bash("cat big", "head\n", 0);
    truncated.truncated = true;
    truncated.full_output_path = "/tmp/out.txt";
    // The truncation note needs both the flag and a path. This case has only the flag and the next
    // only the path, and neither gets the note.
    auto truncated_no_path = bash("cat big", "head\n", 0);
    truncated_no_path.truncated = true;
    auto path_not_truncated = bash("cat big", "head\n", 0);
    path_not_truncated.truncated = false;
    path_not_truncated.full_output_path = "/tmp/out.txt";
    auto failed_and_truncated = bash("make", "err", 2);
    failed_and_truncated.truncated = true;
    failed_and_truncated.full_output_path = "/o";

    // Output goes into a fence with exactly one line feed before the closing marks, whether or not
    // it ended in one: "a\nb" and "a\nb\n" give the same text. Empty output gets "(no output)" and
    // no fence. Exit code 0 is not mentioned, while other codes are, negative ones included. When
    // several notes apply, the exit code comes before the truncation.
    const Case cases[] = {
        {bash("ls", "a\nb", 0), "Ran `ls`\n```\na\nb\n```"},
        {bash("ls", "a\nb\n", 0), "Ran `ls`\n```\na\nb\n```"},
        {bash("ls", "", 0), "Ran `ls`\n(no output)"},
        {bash("grep x", "", 2), "Ran `grep x`\n(no output)\n\nCommand exited with code 2"},
        {bash("t", "o", -1), "Ran `t`\n```\no\n```\n\nCommand exited with code -1"},
        {cancelled, "Ran `sleep 9`\n```\npartial\n```\n\n(command cancelled)"},
        {not_cancelled, "Ran `false`\n(no output)\n\nCommand exited with code 1"},
        {truncated, "Ran `cat big`\n```\nhead\n```\n\n[Output truncated. Full output: /tmp/out.txt]"},
        {truncated_no_path, "Ran `cat big`\n```\nhead\n```"},
        {path_not_truncated, "Ran `cat big`\n```\nhead\n```"},
        {failed_and_truncated,
         "Ran `make`\n```\nerr\n```\n\nCommand exited with code 2\n\n[Output truncated. Full output: /o]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(context_text(SessionMessage(c.message)), c.text) << c.message.command;
        // The direct function and the conversion must agree, so the expected text is checked
        // through both.
        EXPECT_EQ(session::bash_execution_context_text(c.message), c.text);
    }
}

TEST(ModelContext, OnlyExcludeFromContextExactlyTrueSkipsAShellCommand) {
    struct Case {
        nlohmann::json value;
        bool excluded;
    };
    // Values that are true in a loose sense, such as "true", 1 or [true], do not exclude the
    // command; only the JSON boolean does.
    const Case cases[] = {
        {true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}, {nlohmann::json::array({true}), false},
    };
    for (const auto& c : cases) {
        auto m = bash("ls", "", 0);
        // The flag goes in among the extra members as raw JSON, which lets the test give it types
        // other than boolean.
        m.extra.set("excludeFromContext", c.value);
        FakeClock clock;
        EXPECT_EQ(!SessionMessage(m).to_model_message(clock.clock()).has_value(), c.excluded) << c.value.dump();
    }
    // Read from a stored line, the same holds.
    auto stored = SessionEntry::from_json_str(
        R"({"type":"message","timestamp":"t","message":{"role":"bashExecution","command":"ls","output":"","exitCode":0,"excludeFromContext":"true"}})");
    ASSERT_TRUE(stored);
    std::vector<ModelMessage> out;
    // Called without a clock here; the entry must add one message, because its flag is the string
    // "true".
    session::push_context_messages(*stored, out);
    EXPECT_EQ(out.size(), 1u);
}

TEST(ModelContext, SummaryFraming) {
    // The two framings end differently: a branch summary is followed directly by the closing tag,
    // while a compaction summary gets a line feed first. The texts are compared exactly, so this
    // difference has to be kept.
    EXPECT_EQ(context_text(SessionMessage(BranchSummaryMessage{"tried X\nit failed", "e1"})),
              "The following is a summary of a branch that this conversation came back from:\n\n<summary>\n"
              "tried X\nit failed</summary>");
    EXPECT_EQ(context_text(SessionMessage(CompactionSummaryMessage{"earlier work", 123})),
              "The conversation history before this point was compacted into the following summary:\n\n<summary>\n"
              "earlier work\n</summary>");
}

TEST(ModelContext, TimestampsComeFromTheMessageOrTheClockOnce) {
    FakeClock clock;
    // The message has no timestamp, so the clock supplies it, and it must be read exactly once.
    auto user = SessionMessage(UserMessage{UserContent(std::string("hi")), std::nullopt}).to_model_message(clock.clock());
    ASSERT_TRUE(user && user->user());
    EXPECT_EQ(user->timestamp(), clock.now);
    EXPECT_EQ(clock.reads, 1);
    EXPECT_EQ(std::get<std::string>(user->user()->content), "hi");

    AssistantMessage a;
    a.content.emplace_back(ThinkingContent{"plan", std::string("sig")});
    a.api = "x";
    a.usage.cost.total = 0.5;
    a.stop_reason = StopReason::Length;
    a.error_message = "cut";
    a.timestamp = 42;
    auto assistant = SessionMessage(a).to_model_message(clock.clock());
    ASSERT_TRUE(assistant && assistant->assistant());
    // Comparing the whole message shows that usage, stop reason, error text and the thinking
    // signature pass through unchanged.
    EXPECT_EQ(*assistant->assistant(), a);
    EXPECT_EQ(assistant->role(), "assistant");
    // The count stays at 1: with a timestamp of 42 already present, the clock is not even asked.
    EXPECT_EQ(clock.reads, 1);

    auto summary = SessionMessage(BranchSummaryMessage{"s", "f"}).to_model_message(clock.clock());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->timestamp(), clock.now);
    EXPECT_EQ(clock.reads, 2);

    // The last initializer, 7, is the message's own timestamp, so the count must stay at 2 after
    // this conversion.
    auto dated = SessionMessage(CustomMessage{"k", "c", true, nlohmann::json{{"a", 1}}, 7}).to_model_message(clock.clock());
    ASSERT_TRUE(dated && dated->custom());
    EXPECT_EQ(*dated->custom(), (ModelCustomMessage{"k", "c", true, nlohmann::json{{"a", 1}}, 7}));
    EXPECT_EQ(clock.reads, 2);
}

TEST(ModelContext, ToolResultsAreDeepCopies) {
    // The timestamp is left unset, which is why the expected message below carries `clock.now`.
    ToolResultMessage t{"c1", "read", {}, nlohmann::json{{"k", "v"}}, true, std::nullopt};
    t.content.emplace_back(ImageContent{"data", "image/png"});
    const SessionMessage stored(t);
    FakeClock clock;
    auto converted = stored.to_model_message(clock.clock());
    ASSERT_TRUE(converted && converted->tool_result());
    const auto& r = *converted->tool_result();
    EXPECT_EQ(r, (ModelToolResultMessage{"c1", "read", t.content, nlohmann::json{{"k", "v"}}, true, clock.now}));
    // Equal contents at different addresses show that the result holds its own blocks and does not
    // share those of the stored message.
    EXPECT_NE(&r.content[0], &std::get<ToolResultMessage>(stored).content[0]);
}

SessionEntry parse(std::string_view line) {
    auto e = SessionEntry::from_json_str(line);
    EXPECT_TRUE(e) << line;
    return std::move(*e);
}

TEST(ModelContext, WalkingEntriesCollectsMessagesAndBranchSummaries) {
    // Nine entries, of which two reach the context: the user message and the branch summary. The
    // compaction entry adds nothing by itself, the shell command is excluded by its flag, and the
    // rest hold settings, names or custom data.
    const SessionEntry entries[] = {
        parse(R"({"type":"message","timestamp":"t","message":{"role":"user","content":"hello","timestamp":1}})"),
        parse(R"({"type":"compaction","timestamp":"t","summary":"old","firstKeptEntryId":"a","tokensBefore":9})"),
        parse(R"({"type":"branch_summary","timestamp":"t","fromId":"b","summary":"abandoned"})"),
        parse(R"({"type":"label","timestamp":"t","targetId":"a","label":"x"})"),
        parse(R"({"type":"message","timestamp":"t","message":{"role":"bashExecution","command":"ls","output":"","exitCode":0,"excludeFromContext":true}})"),
        parse(R"({"type":"model_change","timestamp":"t","provider":"p","modelId":"m"})"),
        parse(R"({"type":"session_info","timestamp":"t","name":"n"})"),
        parse(R"({"type":"custom","timestamp":"t","customType":"k","data":1})"),
        parse(R"({"type":"thinking_level_change","timestamp":"t","thinkingLevel":"high"})"),
    };
    FakeClock clock;
    std::vector<ModelMessage> context;
    for (const auto& e : entries) session::push_context_messages(e, context, clock.clock());
    ASSERT_EQ(context.size(), 2u);
    // Plain text content stays a string; it is not wrapped in a block list as the summaries are.
    EXPECT_EQ(std::get<std::string>(context[0].user()->content), "hello");
    EXPECT_EQ(context[0].timestamp(), 1);
    const auto& blocks = std::get<std::vector<ContentBlock>>(context[1].user()->content);
    EXPECT_EQ(std::get<TextContent>(blocks[0]).text,
              "The following is a summary of a branch that this conversation came back from:\n\n<summary>\n"
              "abandoned</summary>");
    // The time comes from the clock, not from the entry's own timestamp "t".
    EXPECT_EQ(context[1].timestamp(), clock.now);

    // A compaction summary becomes context only as a message.
    std::vector<ModelMessage> more;
    // The same kind of summary that was skipped as a compaction entry does give a message when it
    // is stored inside a message entry.
    session::push_context_messages(
        parse(R"({"type":"message","timestamp":"t","message":{"role":"compactionSummary","summary":"s","tokensBefore":3}})"),
        more, clock.clock());
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(std::get<TextContent>(std::get<std::vector<ContentBlock>>(more[0].user()->content)[0]).text,
              "The conversation history before this point was compacted into the following summary:\n\n<summary>\n"
              "s\n</summary>");
}

}  // namespace
