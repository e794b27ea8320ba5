/*
 * Reads JSON texts as content blocks or user content, writes the result back and compares it with
 * a table of expected texts. Errors come back as text with an "error: " prefix, so one comparison
 * covers success and failure. The later tests build blocks in memory and check that writing to a
 * string and to a sink agree, that a sink's refusal is passed on, that clones are independent, and
 * that single records read themselves from a whole block.
 */
#include <gtest/gtest.h>

#include "codec_helpers.hpp"
#include "session/content_block.hpp"

using namespace session;

namespace {

using session_test::Case;

// The list is written through the codec of the whole vector, so brackets and commas are part of
// what is compared.
std::string blocks(std::string_view text) {
    return session_test::read_then_write(text, ContentBlock::deserialize_list, [](json::Writer& w, const auto& list) {
        json::Codec<std::vector<ContentBlock>>::write(w, list);
    });
}

std::string user_content(std::string_view text) {
    return session_test::read_then_write(text, UserContent::deserialize, json::Codec<UserContent>::write);
}

TEST(ContentBlock, RoundTripsToTheCanonicalForm) {
    // Members come out in a fixed order per block type, whatever the input order, while the keys
    // inside arguments are sorted. A null signature is left out but an empty one is kept. The type
    // may also be an index, so 1 is thinking, 2 is image and 3 is toolCall. A block may be an
    // array with the type first and its members after it. Numbers keep their kind: 2 stays 2 and
    // 2.0 stays 2.0.
    const Case cases[] = {
        {"[]", "[]"},
        {R"([{"text":"hi","type":"text"}])", R"([{"type":"text","text":"hi"}])"},
        {R"([{"type":"text","text":"a","textSignature":null}])", R"([{"type":"text","text":"a"}])"},
        {R"([{"type":"text","text":"a","textSignature":""}])", R"([{"type":"text","text":"a","textSignature":""}])"},
        {R"([{"type":1,"thinking":"t","thinkingSignature":"s"}])",
         R"([{"type":"thinking","thinking":"t","thinkingSignature":"s"}])"},
        {R"([{"type":2,"mimeType":"not/real","data":"no base64 at all!"}])",
         R"([{"type":"image","data":"no base64 at all!","mimeType":"not/real"}])"},
        {R"([{"type":"toolCall","id":"c","name":"n","arguments":{"b":1,"a":{"d":[3,1],"c":null}}}])",
         R"([{"type":"toolCall","id":"c","name":"n","arguments":{"a":{"c":null,"d":[3,1]},"b":1}}])"},
        {R"([{"type":"toolCall","id":"c","name":"n","arguments":null,"thoughtSignature":"t"}])",
         R"([{"type":"toolCall","id":"c","name":"n","arguments":null,"thoughtSignature":"t"}])"},
        {R"([{"type":3,"id":"c","name":"n","arguments":{"m":18446744073709551615,"i":-9223372036854775808,"f":2,"g":2.0,"h":0.1}}])",
         R"([{"type":"toolCall","id":"c","name":"n","arguments":{"f":2,"g":2.0,"h":0.1,"i":-9223372036854775808,"m":18446744073709551615}}])"},
        // Unknown keys, the snake_case spelling included, are dropped.
        {R"([{"type":"text","text":"a","text_signature":"x","more":{"deep":[1]}}])", R"([{"type":"text","text":"a"}])"},
        {R"([["text","hi",null]])", R"([{"type":"text","text":"hi"}])"},
        {R"([[3,"c","n",[1,2.5],"sig"]])",
         R"([{"type":"toolCall","id":"c","name":"n","arguments":[1,2.5],"thoughtSignature":"sig"}])"},
        // Only '"', '\' and control characters are escaped.
        {R"([{"type":"text","text":"q\"b\\s\/n\n\u0001\u00e9中"}])",
         "[{\"type\":\"text\",\"text\":\"q\\\"b\\\\s/n\\n\\u0001\xC3\xA9\xE4\xB8\xAD\"}]"},
    };
    for (const auto& c : cases) EXPECT_EQ(blocks(c.in), c.out) << c.in;
}

TEST(ContentBlock, ReportsTheErrorOfTheFirstBadBlock) {
    // The first fault met in reading order decides the message. With two type members, a bad first
    // value is reported as an unknown variant, but after a good first value the second is a
    // duplicate whatever it holds. In array form the lengths do not count the type: ["text","hi"]
    // has length 1 and fails, because there even an optional member needs its place, if only as
    // null. One bad block fails the whole list.
    const Case cases[] = {
        {"{}", "error: invalid type: map, expected a sequence"},
        {"[5]", "error: invalid type: integer `5`, expected internally tagged enum ContentBlock"},
        {R"([{"text":"a"}])", "error: missing field `type`"},
        {"[[]]", "error: missing field `type`"},
        {R"([{"type":"text","type":"text","text":"a"}])", "error: duplicate field `type`"},
        {R"([{"type":"Text","type":"text","text":"a"}])",
         "error: unknown variant `Text`, expected one of `text`, `thinking`, `image`, `toolCall`"},
        {R"([{"type":"text","type":"Text","text":"a"}])", "error: duplicate field `type`"},
        {R"([{"type":4,"text":"a"}])", "error: invalid value: integer `4`, expected variant index 0 <= i < 4"},
        {R"([{"type":"Text","text":"a"}])",
         "error: unknown variant `Text`, expected one of `text`, `thinking`, `image`, `toolCall`"},
        {R"([{"type":-1}])", "error: invalid type: integer `-1`, expected variant identifier"},
        {R"([{"type":1.5}])", "error: invalid type: floating point `1.5`, expected variant identifier"},
        {R"([{"type":true}])", "error: invalid type: boolean `true`, expected variant identifier"},
        {R"([{"type":null}])", "error: invalid type: null, expected variant identifier"},
        {R"([{"type":{}}])", "error: invalid type: map, expected variant identifier"},
        {R"([{"type":"text","text":"a","text":"b"}])", "error: duplicate field `text`"},
        {R"([{"type":"text","text":5}])", "error: invalid type: integer `5`, expected a string"},
        {R"([{"type":"text","text":"a","textSignature":5}])", "error: invalid type: integer `5`, expected a string"},
        {R"([{"type":"toolCall","id":"c","name":"n"}])", "error: missing field `arguments`"},
        {R"([{"type":"toolCall","arguments":1}])", "error: missing field `id`"},
        {R"([{"type":"image","mimeType":"m"}])", "error: missing field `data`"},
        {R"([["text","hi"]])", "error: invalid length 1, expected struct TextContent with 2 elements"},
        {R"([["thinking"]])", "error: invalid length 0, expected struct ThinkingContent with 2 elements"},
        {R"([["image","d"]])", "error: invalid length 1, expected struct ImageContent with 2 elements"},
        {R"([["toolCall","c","n"]])", "error: invalid length 2, expected struct ToolCall with 4 elements"},
        {R"([["text","hi",null,1]])", "error: invalid length 3, expected 2 elements in sequence"},
        {R"([["toolCall","c","n",1,null,2]])", "error: invalid length 5, expected 4 elements in sequence"},
        {R"([{"type":"text","text":"a"},{"text":"b"}])", "error: missing field `type`"},
    };
    for (const auto& c : cases) EXPECT_EQ(blocks(c.in), c.out) << c.in;
}

TEST(UserContent, KeepsTheFormItWasReadIn) {
    // A string stays a string and a list stays a list, so "" and [] remain distinct. When neither
    // form fits, the message is the same for each kind of input.
    const Case cases[] = {
        {R"("hi")", R"("hi")"},
        {R"("")", R"("")"},
        {"[]", "[]"},
        {R"([{"type":"text","text":"a"}])", R"([{"type":"text","text":"a"}])"},
        {"5", "error: data did not match any variant of untagged enum UserContent"},
        {"true", "error: data did not match any variant of untagged enum UserContent"},
        {"null", "error: data did not match any variant of untagged enum UserContent"},
        {"{}", "error: data did not match any variant of untagged enum UserContent"},
        // The bad block's own error is not reported.
        {R"([{"type":"text","text":"a"},{"text":"b"}])",
         "error: data did not match any variant of untagged enum UserContent"},
    };
    for (const auto& c : cases) EXPECT_EQ(user_content(c.in), c.out) << c.in;
}

// Each round adds one block of each type, so round i fills indexes 4i to 4i + 3 and its tool call
// is at 4i + 3. A count of 2000 gives 8000 blocks.
std::vector<ContentBlock> sample_blocks(std::size_t count) {
    std::vector<ContentBlock> list;
    for (std::size_t i = 0; i < count; ++i) {
        list.emplace_back(TextContent{"line " + std::to_string(i), std::nullopt});
        list.emplace_back(ThinkingContent{"hmm", std::string("sig")});
        list.emplace_back(ImageContent{"AAAA", "image/png"});
        list.emplace_back(ToolCall{"c" + std::to_string(i), "read", nlohmann::json{{"path", "/x"}, {"n", 1.5}}, {}});
    }
    return list;
}

TEST(ContentBlock, BufferAndSinkReceiveIdenticalBytes) {
    const auto list = sample_blocks(2000);  // well past one flush of the sink writer
    std::string buffer;
    ContentBlock::serialize_list(buffer, list);
    session_test::RecordingSink sink;
    json::Writer w(sink);
    ASSERT_TRUE(ContentBlock::write_list(w, list));
    // The writer may still hold bytes until finish(), so the sink is compared only after it.
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(sink.bytes(), buffer);
    // Two empty outputs would also be equal. The first 40 bytes cover the first block, the comma
    // and the start of the second block.
    EXPECT_EQ(buffer.substr(0, 40), R"([{"type":"text","text":"line 0"},{"type")");
}

TEST(ContentBlock, WriteListReportsTheSinkFailure) {
    session_test::RecordingSink sink(/*fail=*/true);
    json::Writer w(sink);
    // The list is long enough to make the writer flush while it is being written, so the refusal
    // comes out of write_list itself, without a call to finish().
    const auto r = ContentBlock::write_list(w, sample_blocks(2000));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "device full");
}

TEST(ContentBlock, CloneListIsADeepEqualCopy) {
    auto original = sample_blocks(3);
    auto copy = ContentBlock::clone_list(original);
    EXPECT_EQ(copy, original);
    // Index 3 is the tool call of round 0. Changing its nested arguments after the clone shows
    // that the copy shares no JSON with the original.
    std::get<ToolCall>(original[3]).arguments["path"] = "/changed";
    EXPECT_EQ(std::get<ToolCall>(copy[3]).arguments["path"], "/x");
    EXPECT_EQ(copy[1].type_name(), "thinking");
}

TEST(ContentBlock, RecordReadersTakeTheBlockWhole) {
    json::Document doc;
    // The type member is accepted though it comes second and is no member of ImageContent itself.
    auto root = doc.parse(R"({"data":"d","type":"image","mimeType":"m"})");
    ASSERT_TRUE(root);
    EXPECT_EQ(ImageContent::deserialize(*root), (ImageContent{"d", "m"}));
    root = doc.parse(R"(["toolCall","i","n",{"a":1},null])");
    ASSERT_TRUE(root);
    // In array form the type is passed over and the four members follow in order, the closing null
    // becoming an absent thoughtSignature.
    EXPECT_EQ(ToolCall::deserialize(*root), (ToolCall{"i", "n", nlohmann::json{{"a", 1}}, std::nullopt}));
}

}  // namespace
