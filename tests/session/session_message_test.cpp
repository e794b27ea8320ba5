/*
 * Fixes the JSON form of session messages in both directions. Most cases are text passed through a
 * read-then-write helper, whose result is either the canonical JSON or an error string, so tables
 * of input and output cover the seven roles and their failures. Further tests cover the extra
 * members a shell record may carry, the numbering of keys, and the smaller writers that emit one
 * member at a time. Those writers are held to the bytes of the whole-message writer, so a change
 * to member order or number format has to be made in both.
 */
#include <gtest/gtest.h>

#include "codec_helpers.hpp"
#include "session/session_message.hpp"

using namespace session;

namespace {

using session_test::Case;

// Joins the message reader and writer through the shared helper. A failed read gives "error: " and
// the message, which lets the success and error tables use the same comparison.
std::string message(std::string_view text) {
    return session_test::read_then_write(text, SessionMessage::deserialize, json::Codec<SessionMessage>::write);
}

constexpr std::string_view kUsage =
    R"({"input":1,"output":2,"cacheRead":0,"cacheWrite":0,"totalTokens":3,"cost":{"input":0,"output":0,"cacheRead":0,"cacheWrite":0,"total":0}})";
// Token counts stay integers, but costs are floating point, so a 0 read from the input is written
// as 0.0.
constexpr std::string_view kUsageOut =
    R"({"input":1,"output":2,"cacheRead":0,"cacheWrite":0,"totalTokens":3,"cost":{"input":0.0,"output":0.0,"cacheRead":0.0,"cacheWrite":0.0,"total":0.0}})";

TEST(SessionMessage, EveryRoleRoundTripsToTheCanonicalForm) {
    // Role may be a name or its index, 0 for user up to 6 for compactionSummary, and may stand
    // anywhere in an object. In the array form it comes first and the members follow in their
    // written order, so [0,[],7] is a user message with empty content and timestamp 7. Null or
    // absent optional members are left out, but isError and display default to false and are
    // always written. The shell record's cancelled is different: absent stays absent, and an
    // explicit false is kept. Extreme timestamps and counts guard against a detour through
    // floating point.
    const Case cases[] = {
        {R"({"role":"user","content":"hi"})", R"({"role":"user","content":"hi"})"},
        {R"({"content":[{"text":"a","type":"text"}],"timestamp":-5,"role":"user"})",
         R"({"role":"user","content":[{"type":"text","text":"a"}],"timestamp":-5})"},
        {R"({"role":"user","content":[],"timestamp":null,"junk":1})", R"({"role":"user","content":[]})"},
        {R"({"role":0,"content":"x","timestamp":-9223372036854775808})",
         R"({"role":"user","content":"x","timestamp":-9223372036854775808})"},
        {R"(["user","hi",null])", R"({"role":"user","content":"hi"})"},
        {R"([0,[],7])", R"({"role":"user","content":[],"timestamp":7})"},
        {fmt::format(R"({{"timestamp":9223372036854775807,"role":1,"junk":{{}},"errorMessage":"boom","stopReason":{{"toolUse":null}},"usage":{},"model":"m","provider":"p","api":"a","content":[{{"type":"toolCall","id":"c","name":"n","arguments":{{}}}}]}})",
                     kUsage),
         fmt::format(R"({{"role":"assistant","content":[{{"type":"toolCall","id":"c","name":"n","arguments":{{}}}}],"api":"a","provider":"p","model":"m","usage":{},"stopReason":"toolUse","errorMessage":"boom","timestamp":9223372036854775807}})",
                     kUsageOut)},
        {fmt::format(R"({{"role":"assistant","content":[],"api":"a","provider":"p","model":"m","usage":{},"stopReason":"stop","errorMessage":null,"timestamp":0}})",
                     kUsage),
         fmt::format(R"({{"role":"assistant","content":[],"api":"a","provider":"p","model":"m","usage":{},"stopReason":"stop","timestamp":0}})",
                     kUsageOut)},
        {R"({"role":"toolResult","toolCallId":"c","toolName":"n","content":[],"details":{"b":1,"a":2}})",
         R"({"role":"toolResult","toolCallId":"c","toolName":"n","content":[],"details":{"a":2,"b":1},"isError":false})"},
        {R"({"role":"toolResult","toolCallId":"c","toolName":"n","content":[],"details":null,"isError":true,"timestamp":null})",
         R"({"role":"toolResult","toolCallId":"c","toolName":"n","content":[],"isError":true})"},
        {R"(["toolResult","c","n",[],null,true,null])",
         R"({"role":"toolResult","toolCallId":"c","toolName":"n","content":[],"isError":true})"},
        {R"({"role":"custom","customType":"k","content":"c"})",
         R"({"role":"custom","customType":"k","content":"c","display":false})"},
        {R"([3,"k","c",true,{"z":[null]},-1])",
         R"({"role":"custom","customType":"k","content":"c","display":true,"details":{"z":[null]},"timestamp":-1})"},
        {R"({"role":"bashExecution","command":"ls","output":"","exitCode":-2147483648})",
         R"({"role":"bashExecution","command":"ls","output":"","exitCode":-2147483648})"},
        {R"({"role":"bashExecution","fullOutputPath":"/o","truncated":true,"cancelled":false,"exitCode":2147483647,"output":"x","command":"c","timestamp":1})",
         R"({"role":"bashExecution","command":"c","output":"x","exitCode":2147483647,"cancelled":false,"truncated":true,"fullOutputPath":"/o","timestamp":1})"},
        {R"({"role":"branchSummary","fromId":"f","summary":"s","junk":1})",
         R"({"role":"branchSummary","summary":"s","fromId":"f"})"},
        {R"([5,"s","f"])", R"({"role":"branchSummary","summary":"s","fromId":"f"})"},
        {R"({"role":"compactionSummary","summary":"s","tokensBefore":18446744073709551615})",
         R"({"role":"compactionSummary","summary":"s","tokensBefore":18446744073709551615})"},
        {R"(["compactionSummary","s",0])", R"({"role":"compactionSummary","summary":"s","tokensBefore":0})"},
    };
    for (const auto& c : cases) EXPECT_EQ(message(c.in), c.out) << c.in;
}

TEST(SessionMessage, ShellRecordKeepsItsOtherMembersInDocumentOrder) {
    // A repeated key keeps its first place and its last value; "role" and the
    // record's own keys never reach `extra`.
    const std::string in =
        R"({"zeta":1,"role":"bashExecution","command":"ls","excludeFromContext":true,"output":"o","alpha":{"b":1,"a":2},"zeta":2,"exitCode":0,"mid":null,"timestamp":5})";
    // The record's own members come first in fixed order, then the extras. The second zeta changes
    // the value to 2 but not the place. Order is kept only at the top level: the keys inside alpha
    // come out sorted. A null extra such as mid survives, unlike a null optional member.
    const std::string out =
        R"({"role":"bashExecution","command":"ls","output":"o","exitCode":0,"timestamp":5,"zeta":2,"excludeFromContext":true,"alpha":{"a":2,"b":1},"mid":null})";
    EXPECT_EQ(message(in), out);
    // Reading the canonical form again must change nothing, so repeated saves do not reshuffle a
    // record.
    EXPECT_EQ(message(out), out);

    // Many members take the indexed path; the rules stay the same.
    std::string many = R"({"role":"bashExecution","command":"c","output":"","exitCode":1)";
    std::string expected = R"({"role":"bashExecution","command":"c","output":"","exitCode":1)";
    // Each key appears twice, first with i and then with -i, so k40 must stay in front and end as
    // -40. Counting down makes document order differ from sorted order, which would expose a
    // lookup structure that leaks its own ordering into the output.
    for (int i = 40; i > 0; --i) many += fmt::format(R"(,"k{}":{})", i, i);
    for (int i = 40; i > 0; --i) many += fmt::format(R"(,"k{}":{})", i, -i);
    for (int i = 40; i > 0; --i) expected += fmt::format(R"(,"k{}":{})", i, -i);
    EXPECT_EQ(message(many + "}"), expected + "}");
}

TEST(SessionMessage, ShellRecordRefusesItsOwnKeysAsExtraMembers) {
    BashExecutionMessage m;
    m.command = "ls";
    // A refused set returns false and changes nothing; the JSON checked below still has "ls" as
    // the command. Accepting such a key would write the same member twice in one object.
    EXPECT_FALSE(m.extra.set("command", "rm -rf /"));
    EXPECT_FALSE(m.extra.set("role", "user"));
    EXPECT_FALSE(m.extra.set("timestamp", 1));
    EXPECT_TRUE(m.extra.set("note", "a"));
    EXPECT_TRUE(m.extra.set("first", 1));
    // Setting an existing key replaces its value in place, so note stays ahead of first in the
    // output.
    EXPECT_TRUE(m.extra.set("note", "b"));
    EXPECT_EQ(SessionMessage(m).to_json_string(),
              R"({"role":"bashExecution","command":"ls","output":"","exitCode":0,"note":"b","first":1})");
    EXPECT_TRUE(m.extra.erase("note"));
    EXPECT_EQ(m.extra.find("note"), nullptr);
    ASSERT_NE(m.extra.find("first"), nullptr);
    EXPECT_EQ(*m.extra.find("first"), 1);

    // Building from a list applies the same rules in one go: output is dropped as an own key, and
    // the two x entries merge into one at the first position with the later value 3. Two members
    // remain of the four given.
    const auto built = ExtraMembers::from_document_order({{"output", 1}, {"x", 1}, {"y", 2}, {"x", 3}});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built.begin()->first, "x");
    EXPECT_EQ(built.begin()->second, 3);
}

TEST(SessionMessage, Errors) {
    const std::string roles =
        "one of `user`, `assistant`, `toolResult`, `custom`, `bashExecution`, `branchSummary`, `compactionSummary`";
    // This text lacks both usage and timestamp. The error names usage, because missing members are
    // reported in field order and not all at once.
    const std::string assistant_without_usage =
        R"({"role":"assistant","content":[],"api":"a","provider":"p","model":"m","stopReason":"stop"})";
    // Array lengths in the messages leave out the role, so ["user","hi"] has length 1. Assistant
    // and bashExecution have no array form and refuse a sequence outright. A role index of 7 is
    // out of range, while -1 is rejected by type. A null timestamp is fine for a user message but
    // not for an assistant one, where the member is required. Numeric limits are tested one step
    // outside: 2147483648 for i32 and 9223372036854775808 for i64. A repeated extra member of a
    // shell record is no error, so only the missing command is reported.
    const Case cases[] = {
        {R"("x")", "error: invalid type: string \"x\", expected internally tagged enum SessionMessage"},
        {"null", "error: invalid type: null, expected internally tagged enum SessionMessage"},
        {R"({"content":"hi"})", "error: missing field `role`"},
        {"[]", "error: missing field `role`"},
        {R"({"role":"Assistant"})", "error: unknown variant `Assistant`, expected " + roles},
        {R"({"role":7})", "error: invalid value: integer `7`, expected variant index 0 <= i < 7"},
        {R"({"role":-1})", "error: invalid type: integer `-1`, expected variant identifier"},
        {R"({"role":1.0})", "error: invalid type: floating point `1.0`, expected variant identifier"},
        {R"({"role":true})", "error: invalid type: boolean `true`, expected variant identifier"},
        {R"({"role":null})", "error: invalid type: null, expected variant identifier"},
        {R"({"role":["user"]})", "error: invalid type: sequence, expected variant identifier"},
        {R"({"role":"user","role":"user","content":"a"})", "error: duplicate field `role`"},
        {R"({"role":"user","content":"a","timestamp":1.5})", "error: invalid type: floating point `1.5`, expected i64"},
        {R"({"role":"user","content":"a","timestamp":9223372036854775808})",
         "error: invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"role":"user","content":5})", "error: data did not match any variant of untagged enum UserContent"},
        {R"({"role":"user"})", "error: missing field `content`"},
        {R"({"role":"assistant"})", "error: missing field `content`"},
        {assistant_without_usage, "error: missing field `usage`"},
        {fmt::format(R"({{"role":"assistant","content":[],"api":"a","provider":"p","model":"m","usage":{},"stopReason":"stop","timestamp":null}})",
                     kUsage),
         "error: invalid type: null, expected i64"},
        {fmt::format(R"({{"role":"assistant","content":[],"api":"a","provider":"p","model":"m","usage":{},"stopReason":"stop"}})",
                     kUsage),
         "error: missing field `timestamp`"},
        {R"({"role":"assistant","content":"text"})", "error: invalid type: string \"text\", expected a sequence"},
        {R"({"role":"toolResult","toolCallId":"c","toolName":"n","content":[],"isError":null})",
         "error: invalid type: null, expected a boolean"},
        {R"({"role":"toolResult","toolCallId":"c","toolCallId":"d","toolName":"n","content":[]})",
         "error: duplicate field `toolCallId`"},
        {R"({"role":"toolResult","toolCallId":"c"})", "error: missing field `toolName`"},
        {R"({"role":"toolResult","details":null,"details":{},"toolCallId":"c","toolName":"n","content":[]})",
         "error: duplicate field `details`"},
        {R"({"role":"custom","customType":"k","content":[]})", "error: invalid type: sequence, expected a string"},
        {R"({"role":"custom","customType":"k","content":"c","display":null})",
         "error: invalid type: null, expected a boolean"},
        {R"({"role":"bashExecution","command":"c","output":"","exitCode":2147483648})",
         "error: invalid value: integer `2147483648`, expected i32"},
        {R"({"role":"bashExecution","command":"c","output":"","exitCode":-2147483649})",
         "error: invalid value: integer `-2147483649`, expected i32"},
        {R"({"role":"bashExecution","command":"c","output":""})", "error: missing field `exitCode`"},
        {R"({"role":"bashExecution","command":"c","output":"","exitCode":0,"cancelled":"true"})",
         "error: invalid type: string \"true\", expected a boolean"},
        {R"({"role":"bashExecution","x":1,"x":2})", "error: missing field `command`"},
        {R"({"role":"compactionSummary","summary":"s","tokensBefore":-5})",
         "error: invalid value: integer `-5`, expected u64"},
        {R"({"role":"branchSummary","summary":"s"})", "error: missing field `fromId`"},
        {R"(["user","hi"])", "error: invalid length 1, expected struct variant SessionMessage::User with 2 elements"},
        {R"(["user","hi",null,1])", "error: invalid length 3, expected 2 elements in sequence"},
        {R"(["assistant"])", "error: invalid type: sequence, expected struct variant SessionMessage::Assistant"},
        {R"(["bashExecution","ls","",0])",
         "error: invalid type: sequence, expected struct variant SessionMessage::BashExecution"},
        {R"(["toolResult","c","n",[],null])",
         "error: invalid length 4, expected struct variant SessionMessage::ToolResult with 6 elements"},
        {R"(["toolResult","c","n",[],null,null,null])", "error: invalid type: null, expected a boolean"},
        {R"(["custom","k","c"])",
         "error: invalid length 2, expected struct variant SessionMessage::Custom with 5 elements"},
        {R"(["branchSummary","s"])",
         "error: invalid length 1, expected struct variant SessionMessage::BranchSummary with 2 elements"},
        {R"(["compactionSummary","s"])",
         "error: invalid length 1, expected struct variant SessionMessage::CompactionSummary with 2 elements"},
        {R"(["compactionSummary","s",1,2])", "error: invalid length 3, expected 2 elements in sequence"},
    };
    for (const auto& c : cases) EXPECT_EQ(message(c.in), c.out) << c.in;
}

// Each lookup returns the member's zero-based place in the written order, not counting role: for
// an assistant message content is 0, stopReason 5 and timestamp 7. Matching is exact in case and
// spelling, and an unknown key gives an empty result rather than an error. Role numbers are the
// same ones the JSON accepts as an index.
TEST(SessionMessage, KeyLookups) {
    EXPECT_EQ(SessionMessage::role_from_str("compactionSummary"), 6u);
    EXPECT_EQ(SessionMessage::role_from_str("Assistant"), std::nullopt);
    EXPECT_EQ(SessionMessage::assistant_field_from_str("stopReason"), 5u);
    EXPECT_EQ(SessionMessage::assistant_field_from_str("timestamp"), 7u);
    EXPECT_EQ(SessionMessage::tool_result_field_from_str("isError"), 4u);
    EXPECT_EQ(SessionMessage::custom_field_from_str("display"), 2u);
    EXPECT_EQ(SessionMessage::compaction_summary_field_from_str("tokensBefore"), 1u);
    EXPECT_EQ(SessionMessage::custom_field_from_str("custom_type"), std::nullopt);
}

// A message with both block kinds, fractional costs and a negative timestamp, shared by the byte
// comparison and the read-back test. The error message stays unset, so a hand-written copy has
// nothing to emit between stop reason and timestamp.
AssistantMessage sample_assistant() {
    AssistantMessage a;
    a.content.emplace_back(TextContent{"done", std::nullopt});
    a.content.emplace_back(ToolCall{"c1", "bash", nlohmann::json{{"cmd", "ls"}}, std::nullopt});
    a.api = "messages";
    a.provider = "p";
    a.model = "m";
    a.usage = Usage{1, 2, 3, 4, 10, Cost{0.5, 1, 0, 0, 1.5}};
    a.stop_reason = StopReason::ToolUse;
    a.timestamp = -1;
    return a;
}

// The storage's JSONL writer assembles messages member by member; the bytes must
// match the whole-message writer.
TEST(SessionMessage, MemberWritersGiveTheSameBytesAsTheMessageWriter) {
    const auto a = sample_assistant();
    // The first writer goes through a sink and the later two append to a string, so both kinds of
    // destination are covered.
    session_test::RecordingSink sink;
    json::Writer w(sink);
    w.begin_object();
    w.key("role");
    w.string("assistant");
    // The field helpers write the key as well as the value, so no key call precedes them; adding
    // one would produce two keys in a row. They report failure through their result, hence the
    // checks.
    ASSERT_TRUE(session::write_content_blocks_field(w, a.content));
    w.key("api");
    w.string(a.api);
    w.key("provider");
    w.string(a.provider);
    w.key("model");
    w.string(a.model);
    ASSERT_TRUE(session::write_usage_field(w, a.usage));
    ASSERT_TRUE(session::write_stop_reason_field(w, a.stop_reason));
    ASSERT_TRUE(session::write_timestamp_field(w, a.timestamp));
    w.end_object();
    // The sink's bytes are compared only after finish has succeeded.
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(sink.bytes(), SessionMessage(a).to_json_string());

    // The three empty optionals between exit code and timestamp produce no output, which is why
    // the sequence below goes straight from one to the other.
    BashExecutionMessage b{"make", "ok\n", -3, std::nullopt, std::nullopt, std::nullopt, 9, {}};
    std::string out;
    json::Writer w2(out);
    w2.begin_object();
    w2.key("role");
    w2.string("bashExecution");
    w2.key("command");
    w2.string(b.command);
    w2.key("output");
    w2.string(b.output);
    ASSERT_TRUE(session::write_exit_code_field(w2, b.exit_code));
    ASSERT_TRUE(session::write_timestamp_field(w2, *b.timestamp));
    w2.end_object();
    EXPECT_EQ(out, SessionMessage(b).to_json_string());

    // The details are given with b before a, but the JSON library keeps object keys sorted, so
    // both writers must produce a first. The null inside is data and stays.
    ToolResultMessage t{"c1", "bash", {}, nlohmann::json{{"b", 1}, {"a", nullptr}}, false, std::nullopt};
    std::string out3;
    json::Writer w3(out3);
    w3.begin_object();
    w3.key("role");
    w3.string("toolResult");
    w3.key("toolCallId");
    w3.string(t.tool_call_id);
    w3.key("toolName");
    w3.string(t.tool_name);
    ASSERT_TRUE(session::write_content_blocks_field(w3, t.content));
    ASSERT_TRUE(session::write_details_field(w3, *t.details));
    // A false isError is still written, so leaving it out here would break the match. The
    // timestamp is unset and gets no member.
    w3.key("isError");
    w3.boolean(false);
    w3.end_object();
    EXPECT_EQ(out3, SessionMessage(t).to_json_string());
}

// These functions append to a plain string without tracking position. The last argument tells them
// whether a comma is needed: true for the first member, false for those after it.
TEST(SessionMessage, ByteBufferMemberPieces) {
    std::vector<ContentBlock> content;
    content.emplace_back(TextContent{"x", std::string("s")});
    std::string buffer = "{";
    SessionMessage::serialize_content_entry(buffer, content, true);
    // The smallest 64-bit value is built by subtraction because 9223372036854775808 without its
    // sign does not fit a signed 64-bit literal.
    SessionMessage::serialize_timestamp_entry(buffer, -9223372036854775807 - 1, false);
    buffer += "}";
    EXPECT_EQ(buffer, R"({"content":[{"type":"text","text":"x","textSignature":"s"}],"timestamp":-9223372036854775808})");
}

// Compares message values rather than text, which catches a member that the writer and the reader
// both drop. The samples include an absent timestamp and the largest unsigned 64-bit token count,
// 18446744073709551615, which a signed or floating-point step would damage.
TEST(SessionMessage, WrittenFormReadsBackEqual) {
    const SessionMessage messages[] = {
        SessionMessage(sample_assistant()),
        SessionMessage(UserMessage{UserContent(std::string("hi")), std::nullopt}),
        SessionMessage(CompactionSummaryMessage{"s", 18446744073709551615u}),
    };
    for (const auto& m : messages) {
        json::Document doc;
        const auto text = m.to_json_string();
        auto root = doc.parse(text);
        // The parse result has to be checked before it is dereferenced below.
        ASSERT_TRUE(root);
        EXPECT_EQ(SessionMessage::deserialize(*root), m) << text;
    }
}

}  // namespace
