/*
 * Turns session files into conversation previews and checks the path from raw lines to header
 * fields, turns, blocks, body text and time labels. The fixture writes bytes to a temp file and
 * loads it with a fixed clock; only_turn narrows that to a session of one message. The tests
 * further down call the helpers for body text, timestamps, code detection and text matching
 * directly, without a file. Labels and placeholder texts are spelled out in full, so a change of
 * wording in the code has to be repeated here.
 */
#include <gtest/gtest.h>

#include "desktop/snapshot/conversation_preview.hpp"
#include "desktop/snapshot/rfc3339.hpp"
#include "desktop/snapshot/turn_blocks.hpp"
#include "session_lines.hpp"
#include "support/kivo_tree.hpp"

namespace {

using namespace snapshot_test;
using desktop::TurnCode;
using desktop::TurnNote;
using desktop::TurnParagraph;

// 2026-01-01T00:10:00Z: ten minutes after the fixtures' timestamps.
constexpr std::int64_t kNow = 1767226200000;

class ConversationPreview : public test_support::KivoTree {
protected:
    // Uses one file name, so a second call in the same test overwrites the first file; load a
    // preview before writing the next.
    std::filesystem::path write(std::string_view bytes) const {
        const auto path = tmp / "s.jsonl";
        test_support::write_file(path, bytes);
        return path;
    }
    desktop::SessionConversationPreview load(std::string_view bytes, bool recent_only = true) const {
        auto preview = desktop::load_conversation_preview(write(bytes), recent_only, kNow);
        // A non-fatal check, because ASSERT macros need a function returning void. The error text
        // is evaluated only when the check fails, and value_or then gives an empty preview so the
        // caller can go on.
        EXPECT_TRUE(preview) << preview.error();
        return preview.value_or(desktop::SessionConversationPreview{});
    }
    // The one turn of a session holding only `message`.
    desktop::ConversationTurnPreview only_turn(std::string_view message) const {
        auto p = load(lines({header_line(), message_line("a", "", message)}));
        EXPECT_EQ(p.turns.size(), 1u);
        // front() on an empty vector is undefined, so a failed count above yields a default turn
        // instead.
        return p.turns.empty() ? desktop::ConversationTurnPreview{} : p.turns.front();
    }
};

TEST_F(ConversationPreview, HeaderRulesAndFailures) {
    // An empty file is a valid, empty preview, unlike a file whose first line is not a header.
    EXPECT_EQ(load(""), desktop::SessionConversationPreview{});

    auto p = load(lines({header_line("s", R"(,"provider":"openai","modelId":"gpt","branchedFrom":"/p.jsonl")")}));
    EXPECT_EQ(p.provider, "openai");
    EXPECT_EQ(p.model, "gpt");
    EXPECT_EQ(p.parent_session, "/p.jsonl");
    EXPECT_TRUE(p.turns.empty());

    // A file that starts with an entry has no header, even when the entries are fine.
    auto headless = desktop::load_conversation_preview(write(lines({message_line("a", "", user_text("hi"))})), true);
    ASSERT_FALSE(headless);
    EXPECT_TRUE(headless.error().starts_with("parse session header: ")) << headless.error();

    auto missing = desktop::load_conversation_preview(tmp / "none.jsonl", true);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("open session preview: ")) << missing.error();
}

TEST_F(ConversationPreview, LinesThatAreNotMessagesArePassedOver) {
    // Covers CRLF ends, broken JSON, blank lines, other entry types and bytes that are not UTF-8.
    // The second message names the session_info entry as its parent and is still taken. The space
    // after \xfe ends the hex escape, which would otherwise swallow the b of broken.
    auto p = load(header_line() + "\r\n" + message_line("a", "", user_text("one")) + "\r\n" + "{not json\n" + "\n" +
                  "   \n" + R"({"type":"model_change","id":"m","parentId":"a","timestamp":"t","provider":"p","modelId":"x"})" +
                  "\n" + R"({"type":"session_info","id":"i","parentId":"m","timestamp":"t","name":"n"})" + "\n" +
                  "\xff\xfe broken utf-8\n" + message_line("b", "i", user_text("two")));
    ASSERT_EQ(p.turns.size(), 2u);
    EXPECT_EQ(p.turns[0].body, "one");
    EXPECT_EQ(p.turns[1].body, "two");
    EXPECT_EQ(p.user_turns, 2u);
}

TEST_F(ConversationPreview, CompactModeKeepsTheLatest24TurnsAndCountsThemAll) {
    std::vector<std::string> all{header_line()};
    for (int i = 0; i < 30; ++i) {
        all.push_back(message_line(fmt::format("u{}", i), "", user_text(fmt::format("q{}", i))));
        all.push_back(message_line(fmt::format("a{}", i), "",
                                   assistant(fmt::format(R"([{{"type":"text","text":"r{}"}}])", i))));
    }
    const auto bytes = lines(all);
    auto compact = load(bytes, true);
    ASSERT_EQ(compact.turns.size(), 24u);
    // Sixty turns, two per round: the last 24 are rounds 18 to 29, so the list starts at q18. The
    // counters below still include the turns that were cut.
    EXPECT_EQ(compact.turns.front().body, "q18");
    EXPECT_EQ(compact.turns.back().body, "r29");
    EXPECT_EQ(compact.user_turns, 30u);
    EXPECT_EQ(compact.assistant_turns, 30u);
    EXPECT_EQ(compact.tool_turns, 0u);
    EXPECT_EQ(load(bytes, false).turns.size(), 60u);
}

TEST_F(ConversationPreview, RoleLabelsBlocksAndVisibility) {
    struct Case {
        std::string message;
        std::string role;
        std::vector<desktop::TurnBlock> blocks;
        // False in the rows for tool results, shell runs, summaries and a reply with nothing but
        // thinking and a tool call. A reply with an error or with no content at all stays visible.
        bool visible;
    };
    // Thinking is dropped when the reply has text and kept as a note when it has none. A tool
    // result's text becomes a code block even when it is plain, and {"a":1} is code inside a
    // content array but a paragraph when it comes from user_text. Blank output adds no block, so
    // the second bash row has just its command.
    const std::vector<Case> cases{
        {user_text("  hello  "), "You", {TurnParagraph{"hello"}}, true},
        {user_text("{\\\"a\\\":1}"), "You", {TurnParagraph{"{\"a\":1}"}}, true},
        {R"({"role":"user","content":[{"type":"text","text":"{\"a\":1}"},{"type":"image","data":"x","mimeType":"image/png"}]})",
         "You",
         {TurnCode{std::nullopt, "{\"a\":1}"}, TurnNote{"Image", "Attached image (image/png)"}},
         true},
        {R"({"role":"user","content":[]})", "You", {TurnParagraph{"No previewable text in this turn."}}, true},
        {assistant(R"([{"type":"thinking","thinking":"hmm"},{"type":"text","text":"answer"}])"),
         "Assistant",
         {TurnParagraph{"answer"}},
         true},
        {assistant(R"([{"type":"thinking","thinking":" plan "},{"type":"toolCall","id":"1","name":"read","arguments":{"path":"a"}}])"),
         "Assistant",
         {TurnNote{"Thinking", "plan"}, TurnCode{"Tool call · read", "{\n  \"path\": \"a\"\n}"}},
         false},
        {assistant("[]", 0, 0, 0, R"(,"errorMessage":"  boom  ")"), "Assistant", {TurnNote{"Assistant error", "boom"}}, true},
        {assistant("[]"),
         "Assistant",
         {TurnNote{"Assistant", "Reply completed without any visible text or attachments."}},
         true},
        {tool_result("bash", true, "[]", R"(,"details":{"k":1})"),
         "Tool · bash · error",
         {TurnParagraph{"No previewable text in this turn."}, TurnCode{"Details", "{\n  \"k\": 1\n}"}},
         false},
        {tool_result("read", false, R"([{"type":"text","text":"plain output"}])"),
         "Tool · read",
         {TurnCode{std::nullopt, "plain output"}},
         false},
        {R"({"role":"custom","customType":"note","content":"[1, 2]","display":true})",
         "Custom · note",
         {TurnCode{std::nullopt, "[1, 2]"}},
         true},
        {R"({"role":"bashExecution","command":"  ls -a ","output":" x \n","exitCode":-1})",
         "Bash",
         {TurnCode{"Command · exit -1", "ls -a"}, TurnCode{"Output", "x"}},
         false},
        {R"({"role":"bashExecution","command":"true","output":"  ","exitCode":0})",
         "Bash",
         {TurnCode{"Command · exit 0", "true"}},
         false},
        {R"({"role":"branchSummary","summary":"went left","fromId":"x"})", "Summary", {TurnParagraph{"went left"}}, false},
        {R"({"role":"compactionSummary","summary":"","tokensBefore":5})",
         "Compaction",
         {TurnParagraph{"No previewable text in this turn."}},
         false},
    };
    for (const auto& c : cases) {
        // Names the failing row by its JSON, as the checks below do not say which message they ran
        // on.
        SCOPED_TRACE(c.message);
        const auto t = only_turn(c.message);
        EXPECT_EQ(t.role_label, c.role);
        EXPECT_EQ(t.blocks, c.blocks);
        EXPECT_EQ(t.chat_visible, c.visible);
    }
}

TEST_F(ConversationPreview, CountsFollowTheRoleLabel) {
    auto p = load(lines({header_line(), message_line("a", "", user_text("q")),
                         message_line("b", "a", assistant(R"([{"type":"text","text":"r"}])")),
                         message_line("c", "b", tool_result("read")),
                         message_line("d", "c", R"({"role":"branchSummary","summary":"s","fromId":"x"})")}));
    EXPECT_EQ(p.user_turns, 1u);
    EXPECT_EQ(p.assistant_turns, 1u);
    // The branch summary has no counter of its own and is counted along with the tool result,
    // giving 2.
    EXPECT_EQ(p.tool_turns, 2u);
}

TEST(TurnBody, CutsAt220CharactersAndJoinsLines) {
    std::string chinese;
    // 汉 takes three bytes in UTF-8, so the cut at 220 characters falls at byte 660. The 221st
    // character brings the ellipsis; a text of exactly 220 stays as it is.
    for (int i = 0; i < 221; ++i) chinese += "汉";
    const std::string exact = chinese.substr(0, 220 * 3);
    EXPECT_EQ(desktop::turn_body(std::vector<desktop::TurnBlock>{TurnParagraph{chinese}}), exact + "…");
    EXPECT_EQ(desktop::turn_body(std::vector<desktop::TurnBlock>{TurnParagraph{exact}}), exact);
    // Lines are trimmed and empty ones dropped before one space joins the rest.
    EXPECT_EQ(desktop::turn_body(std::vector<desktop::TurnBlock>{TurnParagraph{"a\r\n\n  b  \nc"}}), "a b c");
    EXPECT_EQ(desktop::turn_body(std::vector<desktop::TurnBlock>{TurnNote{"Thinking", "x"}, TurnCode{"L", "y"}}),
              "Thinking x L y");
    EXPECT_EQ(desktop::turn_body(std::vector<desktop::TurnBlock>{}), "No previewable text in this turn.");
}

TEST(TurnTimestamp, ParsesRfc3339AndFallsBack) {
    // The label counts whole elapsed minutes, so half a second short of ten gives 9. The +0200
    // form has no colon and still parses: 02:00 there is 00:00 UTC. Text that does not parse in
    // full, trailing words included, gets the fallback label for "just now".
    EXPECT_EQ(desktop::turn_timestamp_label("2026-01-01T00:00:00Z", kNow), "10 分钟前");
    EXPECT_EQ(desktop::turn_timestamp_label("2026-01-01 00:00:00.5z", kNow), "9 分钟前");  // 599.5 s
    EXPECT_EQ(desktop::turn_timestamp_label("2026-01-01T02:00:00+0200", kNow), "10 分钟前");
    EXPECT_EQ(desktop::turn_timestamp_label("yesterday", kNow), "刚刚");
    EXPECT_EQ(desktop::turn_timestamp_label("2026-01-01T00:00:00Z trailing", kNow), "刚刚");

    // Digits past the millisecond are cut off: 1.2345 s gives 1234 ms.
    EXPECT_EQ(desktop::parse_rfc3339_ms("1970-01-01T00:00:01.2345Z"), 1234);
    EXPECT_EQ(desktop::parse_rfc3339_ms("1970-01-01T01:00:00+01:00"), 0);
    EXPECT_EQ(desktop::parse_rfc3339_ms("1969-12-31T23:59:59-00:00"), -1000);
    // Rejected in turn: a day the month lacks, month 13, hour 24, a missing offset, a dot without
    // digits, a one-digit month and empty text.
    for (const char* bad : {"2026-02-30T00:00:00Z", "2026-13-01T00:00:00Z", "2026-01-01T24:00:00Z",
                            "2026-01-01T00:00:00", "2026-01-01T00:00:00.Z", "2026-1-01T00:00:00Z", ""}) {
        EXPECT_FALSE(desktop::parse_rfc3339_ms(bad)) << bad;
    }
}

TEST(LooksLikeCode, Table) {
    // For plain text the line count decides: three lines are not code, four are. Blank lines
    // between text count, so "a\n\n\nb" passes, while trailing ones do not lift "a\n\n\n" over the
    // limit. The word schema needs its quotes to match.
    const std::vector<std::pair<std::string, bool>> cases{
        {"", false},           {"   ", false},          {" {\"a\":1}", true},         {"[1]", true},
        {"```cpp\nx\n```", true}, {"a\nb\nc", false},   {"a\nb\nc\nd", true},         {"a\n\n\n", false},
        {"a\n\n\nb", true},    {"has \"schema\" key", true}, {"schema", false},       {"see Tool call: x", true},
        {"plain words", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(desktop::looks_like_code(text), expected) << text;
}

TEST(TurnText, BlockTextsOutputTextAndUserTextMatch) {
    desktop::ConversationTurnPreview user{"You", "body", {TurnParagraph{"fix\nthe  bug"}}, "", true};
    desktop::ConversationTurnPreview answer{"Assistant", "body", {TurnParagraph{"fix the bug"}}, "", true};
    // Has no blocks, so its text comes from body, and its Chinese label must count as a user turn
    // as well.
    desktop::ConversationTurnPreview bare{"你", "only body", {}, "", true};
    EXPECT_EQ(desktop::turn_block_texts(std::vector<desktop::TurnBlock>{TurnNote{"L", "c"}, TurnCode{std::nullopt, "x"}}),
              (std::vector<std::string>{"L c", "x"}));
    // Blocks are separated by a blank line here, and a code block's label goes in front of its
    // text.
    EXPECT_EQ(desktop::turn_output_text(desktop::ConversationTurnPreview{
                  "You", "", {TurnParagraph{"a"}, TurnCode{"L", "b"}}, "", true}),
              "a\n\nL b");
    EXPECT_EQ(desktop::turn_output_text(bare), "only body");

    const std::vector turns{answer, user, bare};
    // Runs of whitespace, line breaks included, compare as one space on both sides. The whole text
    // must match, so "fix the" fails, and an assistant turn with the same words does not count.
    EXPECT_TRUE(desktop::transcript_has_user_text(turns, "fix   the bug"));
    EXPECT_TRUE(desktop::transcript_has_user_text(turns, " only\tbody "));
    EXPECT_FALSE(desktop::transcript_has_user_text(std::vector{answer}, "fix the bug"));
    EXPECT_FALSE(desktop::transcript_has_user_text({}, "fix the bug"));
    EXPECT_FALSE(desktop::transcript_has_user_text(turns, "fix the"));
}

}  // namespace
