/*
 * Pins down the JSON form of SessionEntry in both directions: which text is accepted, what the
 * canonical output looks like, and which error is reported first when several apply. Most cases
 * are pairs of input and expected text that run through entry(), which decodes and serializes
 * again. Further tests cover error positions, nesting depth, the original text returned by decode,
 * equality after a round trip, the two output paths, and decoding on several threads.
 */
#include <gtest/gtest.h>

#include <thread>

#include "codec_helpers.hpp"
#include "session/session_entry.hpp"

using namespace session;

namespace {

using session_test::Case;

// Returns either the canonical text or "error: " with the message, so that good and bad input can
// share one kind of table. The message is used without its position, which has a test of its own.
std::string entry(std::string_view text) {
    auto e = SessionEntry::from_json_str(text);
    if (!e) return "error: " + e.error().message();
    std::string out;
    EXPECT_TRUE(e->serialize(out));
    return out;
}

TEST(SessionEntry, EveryKindRoundTripsToTheCanonicalForm) {
    // The canonical order is type, id, parentId, timestamp, then the kind's own members, whatever
    // the order of the input. Unknown members are dropped, and may even repeat, like `junk`. A
    // null optional member disappears, but an empty id, a false `fromHook` and an empty `details`
    // object stay. Inside free-form data the object keys are sorted, while array order and nested
    // nulls are kept. The 20-digit token count is the largest 64-bit unsigned value and must come
    // back exact.
    const Case cases[] = {
        {R"({"message":{"role":"user","content":"hi"},"timestamp":"t","type":"message","id":"a","parentId":null})",
         R"({"type":"message","id":"a","timestamp":"t","message":{"role":"user","content":"hi"}})"},
        {R"({"type":"model_change","timestamp":"t","provider":"p","modelId":"m","parentId":"x","junk":[1],"junk":2})",
         R"({"type":"model_change","parentId":"x","timestamp":"t","provider":"p","modelId":"m"})"},
        {R"({"thinkingLevel":"high","type":"thinking_level_change","timestamp":"2024-01-01T00:00:00.000Z","id":""})",
         R"({"type":"thinking_level_change","id":"","timestamp":"2024-01-01T00:00:00.000Z","thinkingLevel":"high"})"},
        {R"({"type":"compaction","id":"c","parentId":"b","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":18446744073709551615,"details":{"b":1,"a":{"d":null,"c":[2,1]}},"fromHook":false})",
         R"({"type":"compaction","id":"c","parentId":"b","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":18446744073709551615,"details":{"a":{"c":[2,1],"d":null},"b":1},"fromHook":false})"},
        {R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":0,"details":{}})",
         R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":0,"details":{}})"},
        {R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":1,"details":null,"fromHook":null})",
         R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":1})"},
        {R"({"type":"branch_summary","timestamp":"t","summary":"s","fromId":"f","fromHook":true,"details":[1,"x"]})",
         R"({"type":"branch_summary","timestamp":"t","fromId":"f","summary":"s","details":[1,"x"],"fromHook":true})"},
        {R"({"type":"label","timestamp":"t","targetId":"e","label":null})",
         R"({"type":"label","timestamp":"t","targetId":"e"})"},
        {R"({"type":"label","timestamp":"t","targetId":"e","label":"keep"})",
         R"({"type":"label","timestamp":"t","targetId":"e","label":"keep"})"},
        {R"({"type":"session_info","timestamp":"t"})", R"({"type":"session_info","timestamp":"t"})"},
        {R"({"type":"session_info","timestamp":"t","name":"Refactor 重构"})",
         R"({"type":"session_info","timestamp":"t","name":"Refactor 重构"})"},
        {R"({"type":"custom","timestamp":"t","customType":"k","data":[null,{"z":null,"y":1.5e300}]})",
         R"({"type":"custom","timestamp":"t","customType":"k","data":[null,{"y":1.5e300,"z":null}]})"},
        {R"({"type":"custom","timestamp":"t","customType":"k","data":null})",
         R"({"type":"custom","timestamp":"t","customType":"k"})"},
        // White space around the value is fine.
        {" \t{\"type\":\"session_info\",\"timestamp\":\"t\"}\n", R"({"type":"session_info","timestamp":"t"})"},
        {"{\"type\":\"session_info\",\"timestamp\":\"t\"}\r\n", R"({"type":"session_info","timestamp":"t"})"},
        {"{\"type\":\"session_info\",\"timestamp\":\"t\"}   ", R"({"type":"session_info","timestamp":"t"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(entry(c.in), c.out) << c.in;
}

TEST(SessionEntry, Errors) {
    // The order of the names is part of the message, so a new kind has to be added here in the
    // place where the decoder lists it.
    const std::string kinds =
        "one of `message`, `model_change`, `thinking_level_change`, `compaction`, `branch_summary`, `label`, "
        "`session_info`, `custom`";
    // Several inputs contain more than one problem, and the expected text fixes which is reported.
    // An array is read as far as its first element, the tag: `[]` lacks it, `["Message"]` names an
    // unknown kind, and `["message"]` is then refused as a sequence. Duplicates are judged by
    // name, so a null `label` followed by a string still counts as two. A number written with a
    // fraction or exponent is floating point even when whole, so 1e3 is refused as 1000.0.
    const Case cases[] = {
        {"null", "error: invalid type: null, expected internally tagged enum SessionEntry"},
        {"true", "error: invalid type: boolean `true`, expected internally tagged enum SessionEntry"},
        {"1", "error: invalid type: integer `1`, expected internally tagged enum SessionEntry"},
        {R"("message")", "error: invalid type: string \"message\", expected internally tagged enum SessionEntry"},
        {"[]", "error: missing field `type`"},
        {R"(["message"])", "error: invalid type: sequence, expected struct MessageEntry"},
        {R"(["label","t","e"])", "error: invalid type: sequence, expected struct LabelEntry"},
        {R"(["custom"])", "error: invalid type: sequence, expected struct CustomEntry"},
        {R"(["Message"])", "error: unknown variant `Message`, expected " + kinds},
        {"[1]", "error: invalid type: integer `1`, expected variant identifier"},
        {R"({"timestamp":"t"})", "error: missing field `type`"},
        {R"({"type":"Message","timestamp":"t"})", "error: unknown variant `Message`, expected " + kinds},
        {R"({"type":null,"timestamp":"t"})", "error: invalid type: null, expected variant identifier"},
        {R"({"type":0,"timestamp":"t"})", "error: invalid type: integer `0`, expected variant identifier"},
        {R"({"type":"label","type":"label","timestamp":"t","targetId":"e"})", "error: duplicate field `type`"},
        // The tag is checked where it stands, before the fields.
        {R"({"targetId":5,"type":"Label"})", "error: unknown variant `Label`, expected " + kinds},
        {R"({"type":"label","timestamp":"t","targetId":"e","label":null,"label":"x"})",
         "error: duplicate field `label`"},
        {R"({"type":"label","id":"a","id":"b","timestamp":"t","targetId":"e"})", "error: duplicate field `id`"},
        {R"({"type":"label","timestamp":"t","timestamp":"u","targetId":"e"})", "error: duplicate field `timestamp`"},
        // Own fields come before the base: a base problem waits for them.
        {R"({"type":"label","id":5,"timestamp":"t"})", "error: missing field `targetId`"},
        {R"({"type":"label","id":5,"timestamp":"t","targetId":"e"})", "error: invalid type: integer `5`, expected a string"},
        {R"({"type":"compaction","firstKeptEntryId":"k","tokensBefore":1})", "error: missing field `summary`"},
        {R"({"type":"compaction","timestamp":"t","summary":"s"})", "error: missing field `firstKeptEntryId`"},
        {R"({"type":"compaction","summary":"s","firstKeptEntryId":"k","tokensBefore":1})",
         "error: missing field `timestamp`"},
        {R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":-1})",
         "error: invalid value: integer `-1`, expected u64"},
        {R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":1.5})",
         "error: invalid type: floating point `1.5`, expected u64"},
        {R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":1e3})",
         "error: invalid type: floating point `1000.0`, expected u64"},
        {R"({"type":"compaction","timestamp":"t","summary":"s","firstKeptEntryId":"k","tokensBefore":"1"})",
         "error: invalid type: string \"1\", expected u64"},
        {R"({"type":"branch_summary","timestamp":"t","summary":"s","fromId":"f","fromHook":"yes"})",
         "error: invalid type: string \"yes\", expected a boolean"},
        {R"({"type":"model_change","timestamp":"t","provider":null,"modelId":"m"})",
         "error: invalid type: null, expected a string"},
        {R"({"type":"thinking_level_change","timestamp":7,"thinkingLevel":"low"})",
         "error: invalid type: integer `7`, expected a string"},
        {R"({"type":"custom","timestamp":"t"})", "error: missing field `customType`"},
        {R"({"type":"message","timestamp":"t"})", "error: missing field `message`"},
        {R"({"type":"message","timestamp":"t","message":"hi"})",
         "error: invalid type: string \"hi\", expected internally tagged enum SessionMessage"},
        {R"({"type":"message","timestamp":"t","message":null})",
         "error: invalid type: null, expected internally tagged enum SessionMessage"},
        {R"({"type":"message","timestamp":"t","message":{"role":"user"}})", "error: missing field `content`"},
        // Decoding problems come before trailing characters.
        {R"({"type":"session_info"} trailing)", "error: missing field `timestamp`"},
        {R"({"type":"session_info","timestamp":"t"} x)", "error: trailing characters"},
        {R"({"type":"session_info","timestamp":"t"}{})", "error: trailing characters"},
        {R"({"type":"session_info","timestamp":"t"}})", "error: trailing characters"},
        // Syntax problems and tag problems come in document order.
        {R"({"type":"bogus","x":tru})", "error: unknown variant `bogus`, expected " + kinds},
        {R"({"type":"label","type":tru})", "error: duplicate field `type`"},
        {R"({"x":tru,"type":"bogus"})", "error: expected ident"},
        {R"({"type":"label","timestamp":"t",)", "error: EOF while parsing an object"},
        {"", "error: EOF while parsing a value"},
    };
    for (const auto& c : cases) EXPECT_EQ(entry(c.in), c.out) << c.in;
}

TEST(SessionEntry, ErrorsCarryThePositionOfTheReader) {
    const std::string text = R"({"type":"session_info","timestamp":"t"}  x)";
    auto e = SessionEntry::from_json_str(text);
    ASSERT_FALSE(e);
    // find counts from 0 and columns from 1. The object is 39 characters long and two spaces
    // follow, so the x stands at index 41 and is reported as column 42: the white space is skipped
    // before the complaint.
    EXPECT_EQ(e.error().to_string(), fmt::format("trailing characters at line 1 column {}", text.find('x') + 1));

    auto tag = SessionEntry::from_json_str(R"({"type":"Label"})");
    ASSERT_FALSE(tag);
    // The position is the end of the tag's value, column 15, not the closing brace, because the
    // tag is rejected as soon as it has been read.
    EXPECT_EQ(tag.error().position().column, std::string_view(R"({"type":"Label")").size());
}

TEST(SessionEntry, NestingDeeperThanTheLimitFails) {
    std::string deep = R"({"type":"custom","timestamp":"t","customType":"k","data":)";
    // The brackets are balanced and the rest of the entry is complete, so depth is the only thing
    // wrong with this text.
    deep += std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_EQ(entry(deep), "error: recursion limit exceeded");
}

TEST(SessionEntry, DecodeGivesTheEntrysOwnText) {
    // White space on both sides and an unknown member, to tell the original text from a fresh
    // serialization.
    const std::string line = "  {\"type\":\"custom\",\"timestamp\":\"t\",\"customType\":\"k\",\"future\":{\"x\":1}}\r\n";
    json::Document scratch;
    auto d = SessionEntry::decode(line, scratch);
    ASSERT_TRUE(d);
    // The outer white space is cut off, but `future` is still there, although serializing the
    // entry would drop it. This is the text a rewrite needs in order to keep members it does not
    // know.
    EXPECT_EQ(d->json_text, R"({"type":"custom","timestamp":"t","customType":"k","future":{"x":1}})");
    EXPECT_EQ(d->entry.type_name(), "custom");
    EXPECT_EQ(d->entry.base().timestamp, "t");
}

TEST(SessionEntry, WrittenEntriesReadBackEqual) {
    MessageEntry m;
    m.id = "a1";
    m.timestamp = "2024-05-01T10:00:00.000Z";
    m.message = SessionMessage(ToolResultMessage{"c", "read", {}, nlohmann::json::array({1, "x"}), true, 5});
    CompactionEntry c;
    c.timestamp = "t";
    c.summary = "s";
    c.first_kept_entry_id = "a1";
    // The largest 64-bit unsigned value; a detour through a double would round it, and the
    // comparison below would fail.
    c.tokens_before = 18446744073709551615u;
    // Set to false, not left unset. The two are different values, so false has to be written out
    // to read back equal.
    c.from_hook = false;
    LabelEntry l;
    l.parent_id = "a1";
    l.timestamp = "t";
    l.target_id = "a1";
    const SessionEntry entries[] = {SessionEntry(m), SessionEntry(c), SessionEntry(l),
                                    SessionEntry(SessionInfoEntry{{std::nullopt, std::nullopt, "t"}, "name"})};
    // The inner braces fill the base in the order id, parent id, timestamp; the name follows. This
    // entry has neither id nor parent.
    for (const auto& e : entries) {
        const auto text = e.to_json_string();
        // The decode result is compared directly with the entry, so a decoding error fails here as
        // well.
        EXPECT_EQ(SessionEntry::from_json_str(text), e) << text;
    }
    // The label's id was left unset, and the member is missing from the text instead of being
    // written as null.
    EXPECT_EQ(entries[2].to_json_string(), R"({"type":"label","parentId":"a1","timestamp":"t","targetId":"a1"})");
}

TEST(SessionEntry, BufferAndSinkReceiveIdenticalBytes) {
    std::vector<SessionEntry> entries;
    // Each entry takes over 100 bytes, so the run gives more than 300 KB and the writer has to
    // deal with far more than one short line.
    for (int i = 0; i < 3000; ++i) {
        MessageEntry m;
        m.id = fmt::format("{:08x}", i);
        m.timestamp = "t";
        m.message = SessionMessage(UserMessage{UserContent(fmt::format("prompt {}", i)), i});
        entries.emplace_back(std::move(m));
    }
    std::string buffer;
    session_test::RecordingSink sink;
    json::Writer w(sink);
    for (const auto& e : entries) {
        // serialize appends to the buffer and adds no line feed, so the buffer collects all
        // entries and the test ends each line itself, just as newline() does on the writer's side.
        ASSERT_TRUE(e.serialize(buffer));
        buffer += '\n';
        e.write(w);
        w.newline();
    }
    // The sink is examined only after finish has succeeded, when the writer has nothing left to
    // hand over.
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(sink.bytes(), buffer);
}

TEST(SessionEntry, DecodesOnManyThreadsAtOnce) {
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) {
        // Doubled braces are literal braces for fmt. The id, command, exit code (-200 to 199), the
        // name of an unknown member and an array element vary with i, so a mix-up between lines or
        // threads would show in the output.
        lines.push_back(fmt::format(
            R"({{"type":"message","id":"{}","timestamp":"t","message":{{"role":"bashExecution","command":"c{}","output":"o","exitCode":{},"z{}":1,"a":[{}]}}}})",
            i, i, i - 200, i, i));
        lines.push_back(fmt::format(R"({{"type":"label","timestamp":"t","targetId":"{}","label":null}})", i));
    }
    std::vector<std::string> expected;
    // The expected texts are made on this thread before any other starts, which gives a reference
    // free of concurrency.
    for (const auto& line : lines) expected.push_back(entry(line));

    // All eight result lists exist before the threads start, and each thread appends to its own
    // one, so no lock is needed and the outer vector does not move.
    std::vector<std::vector<std::string>> results(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        // `t` is copied because the loop goes on changing it. The rest is captured by reference,
        // which holds because the threads are joined before these variables go out of scope.
        threads.emplace_back([&, t] {
            // One scratch document per thread, used again for all 800 lines. Sharing it between
            // threads would be a race, and reusing it checks that nothing from one line leaks into
            // the next.
            json::Document scratch;
            for (const auto& line : lines) {
                auto e = SessionEntry::from_json_str(line, scratch);
                // Builds the same form as entry(), including the error prefix, so that the results
                // can be compared with the expected texts.
                results[t].push_back(e ? e->to_json_string() : "error: " + e.error().message());
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST(SessionEntry, BaseAccessAndLookups) {
    auto e = SessionEntry::from_json_str(R"({"type":"label","id":"x","parentId":"p","timestamp":"t","targetId":"y"})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->base().id, "x");
    EXPECT_EQ(e->base().parent_id, "p");
    // base() gives a reference into the entry that is held, not a copy, so the new id must be
    // visible through the concrete type as well.
    e->base().id = "new";
    EXPECT_EQ(std::get<LabelEntry>(*e).id, "new");
    // Lookup uses the JSON spelling, and `parentId` has index 1. The C++ member name `parent_id`
    // is not accepted.
    EXPECT_EQ(SessionEntryBase::field_from_str("parentId"), 1u);
    EXPECT_EQ(SessionEntryBase::field_from_str("parent_id"), std::nullopt);
}

}  // namespace
