/*
 * Feeds JSON text to the session header parser and compares either the rewritten header or the
 * error message with an expected string. Both tables go through one helper that folds success and
 * failure into a single string, so a case is just an input and an output. The last test covers the
 * piece that writes the version member alone into a caller's buffer.
 */
#include <gtest/gtest.h>

#include "session/session_header.hpp"

using namespace session;

namespace {

// A parse failure comes back as text with an "error: " prefix, so a case expected to succeed shows
// the parser's message when it fails.
std::string roundtrip(std::string_view text) {
    auto h = SessionHeader::from_json_str(text);
    if (!h) return "error: " + h.error().message();
    return h->to_json_string();
}

// Output order is fixed whatever the input order. Unknown members and null optional ones
// disappear, and parentSession is read as another spelling of branchedFrom. The type is not
// restricted to "session". The array form lists all ten members by position, with null for the
// absent optional ones.
TEST(SessionHeader, RoundTripsToTheCanonicalForm) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {R"({"cwd":"/w","timestamp":"t","id":"i","type":"session"})",
         R"({"type":"session","id":"i","timestamp":"t","cwd":"/w"})"},
        {R"({"type":"other","id":"i","timestamp":"t","cwd":"/w","version":3})",
         R"({"type":"other","version":3,"id":"i","timestamp":"t","cwd":"/w"})"},
        {R"({"type":"session","id":"i","timestamp":"t","cwd":"/w","parentSession":"p","agentProfile":"a"})",
         R"({"type":"session","id":"i","timestamp":"t","cwd":"/w","agentProfile":"a","branchedFrom":"p"})"},
        {R"({"type":"session","version":null,"id":"i","timestamp":"t","cwd":"/w","x":{"y":[1,{}]},"provider":"p","modelId":"m","thinkingLevel":"high"})",
         R"({"type":"session","id":"i","timestamp":"t","cwd":"/w","provider":"p","modelId":"m","thinkingLevel":"high"})"},
        {R"({"type":"session","version":255,"id":"i","timestamp":"t","cwd":"/w"})",
         R"({"type":"session","version":255,"id":"i","timestamp":"t","cwd":"/w"})"},
        {R"(["session",null,"i","t","/w",null,null,null,null,null])",
         R"({"type":"session","id":"i","timestamp":"t","cwd":"/w"})"},
        {"{\"type\":\"session\",\"id\":\"i\",\"timestamp\":\"t\",\"cwd\":\"/w\"}\r\n",
         R"({"type":"session","id":"i","timestamp":"t","cwd":"/w"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(roundtrip(c.in), c.out) << c.in;
}

TEST(SessionHeader, Errors) {
    struct Case {
        std::string in;
        std::string error;
    };
    // Both spellings of branchedFrom count as one field, and a null first value still makes the
    // second a duplicate. Version must be an integer from 0 to 255, so 256, -1 and 3.0 are
    // refused, the last by type rather than by range. An array that is too short reports the
    // length found, while one with an eleventh element is told to have fewer.
    const Case cases[] = {
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","branchedFrom":"a","parentSession":"b"})",
         "duplicate field `branchedFrom`"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","parentSession":null,"parentSession":"b"})",
         "duplicate field `branchedFrom`"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","version":256})",
         "invalid value: integer `256`, expected u8"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","version":-1})",
         "invalid value: integer `-1`, expected u8"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","version":3.0})",
         "invalid type: floating point `3.0`, expected u8"},
        {R"({"id":"i","timestamp":"t"})", "missing field `type`"},
        {R"({"type":null,"id":"i","timestamp":"t","cwd":"/w"})", "invalid type: null, expected a string"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","provider":1})",
         "invalid type: integer `1`, expected a string"},
        {R"(["session",null,"i","t","/w",null,null,null,null])",
         "invalid length 9, expected struct SessionHeader with 10 elements"},
        {R"(["session",null,"i","t","/w",null,null,null,null,null,null])",
         "invalid length 11, expected fewer elements in array"},
        {R"("session")", "invalid type: string \"session\", expected struct SessionHeader"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w"} {})", "trailing characters"},
        // The header's own problems come before trailing characters.
        {R"({"type":"s"} x)", "missing field `id`"},
        {R"({"type":"s","id":"i","timestamp":"t","cwd":"/w","version":300}{})",
         "invalid value: integer `300`, expected u8"},
        {R"(["session",null,"i"] ])", "invalid length 3, expected struct SessionHeader with 10 elements"},
        {"", "EOF while parsing a value"},
    };
    for (const auto& c : cases) EXPECT_EQ(roundtrip(c.in), "error: " + c.error) << c.in;
}

// The flag says whether the member is the first in the object. The function writes no braces, so
// the caller supplies them and must pass the right flag to get valid JSON.
TEST(SessionHeader, SerializeVersionAddsACommaUnlessFirst) {
    std::string buffer = "{";
    SessionHeader::serialize_version(buffer, 3, true);
    buffer += ",\"id\":\"x\"";
    SessionHeader::serialize_version(buffer, 255, false);
    buffer += '}';
    EXPECT_EQ(buffer, R"({"version":3,"id":"x","version":255})");
}

}  // namespace
