/*
 * Compares a shallow parse, which keeps the root's direct members, with a full parse, and compares
 * the UTF-8 check with a simple byte-by-byte walk. Both kinds of parse are turned into one string
 * by outline, so a test only has to compare two strings and errors are compared along with their
 * positions. The text lists hold faults deep inside nested values, because a shallow parse must
 * still find them. The random test feeds the same damaged strings to the UTF-8 check and to both
 * parsers.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/document.hpp"
#include "text/utf8.hpp"

namespace {

// What a reader of the root's members can see of a parse: the error text, or each
// kept value's type, size and raw text.
std::string outline(json::Document& doc, std::expected<json::ValueRef, json::Error> root) {
    // A failed root must not be dereferenced, so the outline ends here with the error and its
    // position.
    if (!root) return "error: " + root.error().to_string();
    auto describe = [](json::ValueRef v) {
        return fmt::format("{}:{}:{}", static_cast<int>(v.type()), v.size(), v.raw_text());
    };
    std::string out = describe(*root);
    if (root->is_object()) {
        // Goes one level down and no further, as a shallow parse keeps no members below that.
        // Differences deeper down can still show through the size and raw text of each kept value.
        for (auto m : root->members()) out += fmt::format(" [{}]={}", m.key, describe(m.value));
    } else if (root->is_array()) {
        for (auto e : root->elements()) out += " " + describe(e);
    }
    out += fmt::format(" unknown={}", doc.has_unknown_members());
    return out;
}

std::string full(std::string_view text) {
    // A new document for each call, so that nothing from an earlier parse can affect the
    // comparison. The outline is an owned string and remains valid after the document is gone.
    json::Document doc;
    return outline(doc, doc.parse(text));
}

std::string shallow(std::string_view text) {
    json::Document doc;
    return outline(doc, doc.parse_shallow(text));
}

std::string nested(std::size_t depth, std::string_view inner) {
    // nested(2, "1") gives [[1]]. An empty inner text gives an innermost array without elements.
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(ShallowParse, AcceptsAndRejectsExactlyAsTheFullParseWithTheSameErrors) {
    // Puts 200 plain bytes in front of a fault or a multi-byte character, so a check that handles
    // long runs in blocks is tested beyond its start.
    const std::string long_text(200, 'x');
    const std::vector<std::string> texts = {
        R"({"type":"message","name":"A","message":{"role":"user","content":[{"type":"text","text":"a\"b\\c\n"}]}})",
        R"({"type":"x","deep":{"a":[1,2.5,-3,true,false,null,"\u00e9\ud83d\ude00"]}})",
        R"(["message", {"a": {"b": "c"}}, [1, [2, [3]]]])",
        R"({"a":{"b":"\q"}})",                          // invalid escape deep inside
        R"({"a":{"b":"\ud800x"}})",                     // lone surrogate deep inside
        R"({"a":{"b":"\udc00"}})",
        R"({"a":[{"b":"\u12"}]})",
        "{\"a\":{\"b\":\"tab\tinside\"}}",              // control character
        "{\"a\":{\"b\":\"\xC3\x28\"}}",                 // invalid UTF-8 deep inside
        "{\"a\":{\"b\":\"" + long_text + "\xE2\x82\"}}",  // a long text with a fault
        "{\"a\":{\"b\":\"" + long_text + "\xF0\x9F\x98\x80\"}}",
        R"({"a":{"b":1e999}})",                         // number out of range deep inside
        R"({"a":{"b":1e-999,"c":-0,"d":18446744073709551616}})",
        R"({"a":{"b":01}})",
        R"({"a":[1,]})",
        R"({"a":{"b":tru}})",
        R"({"a":{"b":1} "c":2})",
        R"({"a":{"b":1}} x)",
        R"({"a":{"b":[1,2)",
        "{\"a\":" + nested(126, "1") + "}",            // at the nesting limit
        "{\"a\":" + nested(127, "1") + "}",            // past it
        nested(128, "") ,
        nested(129, ""),
        R"({"dup":1,"dup":{"x":[]}})",
        "",
        "   ",
        R"("just a string")",
    };
    for (const auto& text : texts) EXPECT_EQ(shallow(text), full(text)) << text;
}

TEST(ShallowParse, NestedValuesKeepTheirSizeAndRawTextButNoMembers) {
    json::Document doc;
    // The spaces inside payload and before the comma are there for the raw text check, which must
    // keep the first and leave out the second.
    auto root = doc.parse_shallow(R"({"payload": {"a": [1, 2], "b": "\n"} , "n": 3})");
    ASSERT_TRUE(root.has_value());
    auto payload = (*root->members().begin()).value;
    EXPECT_TRUE(payload.is_object());
    // Two members, a and b. The elements of the inner array are not counted.
    EXPECT_EQ(payload.size(), 2u);
    EXPECT_EQ(payload.raw_text(), R"({"a": [1, 2], "b": "\n"})");
    // size() still says 2 although there is nothing to iterate, so after a shallow parse the size
    // of a nested value must not be taken as the number of members that can be visited.
    EXPECT_EQ(payload.members().begin(), payload.members().end());
    EXPECT_EQ(root->size(), 2u);
}

// The strict reference: the first byte that does not start or continue a well-formed
// sequence, by the Unicode table of well-formed byte sequences.
const char* reference_first_invalid(const char* begin, const char* end) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // comparisons.
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    while (p < e) {
        const unsigned c = *p;
        std::size_t need = 0;
        // These bounds apply to the second byte alone; later bytes use 0x80 to 0xBF. The narrower
        // cases exclude overlong forms after E0 and F0, surrogates after ED, and values above
        // U+10FFFF after F4.
        unsigned lo = 0x80, hi = 0xBF;
        if (c < 0x80) { ++p; continue; }
        // A lead byte that matches no branch ends the walk: a stray continuation byte 80 to BF, C0
        // and C1, and F5 to FF.
        if (c >= 0xC2 && c <= 0xDF) need = 1;
        else if (c == 0xE0) { need = 2; lo = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEF) { need = 2; if (c == 0xED) hi = 0x9F; }
        else if (c == 0xF0) { need = 3; lo = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) need = 3;
        else if (c == 0xF4) { need = 3; hi = 0x8F; }
        else return reinterpret_cast<const char*>(p);
        // Whether a sequence is cut short or has a wrong byte, the result points at its lead byte
        // and not at the byte that broke it. For E4 B8 at the end of the text, that is the E4.
        for (std::size_t i = 1; i <= need; ++i) {
            if (p + i >= e) return reinterpret_cast<const char*>(p);
            const unsigned b = p[i];
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return reinterpret_cast<const char*>(p);
        }
        p += need + 1;
    }
    // Null means the whole text is well formed, which includes an empty text.
    return nullptr;
}

TEST(BulkUtf8Check, FindsTheSameFirstFaultAsAStrictWalkOnTextsOfAnyLength) {
    // Sequences of one to four bytes, plus the newline, quote and backslash, which have a meaning
    // of their own inside a JSON string.
    const std::string pieces[] = {"a", "é", "中", "😀", "\n", "\"", "\\"};
    // Continuation bytes without a lead, bytes that no well-formed text contains, and the lead
    // bytes whose second byte has a narrower range.
    const unsigned char noise[] = {0x80, 0xBF, 0xC0, 0xC1, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
    // The fixed seed makes each run use the same texts, so a round number printed by a failure can
    // be reproduced.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        // A minimum rather than an exact length: whole pieces are added until it is reached, so
        // the text can be up to three bytes longer.
        const std::size_t length = rng() % 300;
        while (s.size() < length) s += pieces[rng() % std::size(pieces)];
        // Every third round keeps its text intact. Of the others, odd rounds overwrite one byte
        // and even rounds cut the text: round 1 overwrites, round 2 cuts, round 3 leaves it alone.
        // The test for empty avoids a remainder by zero below. A damaged text can still be valid,
        // for example C3 A9 turned into C3 80, so the reference walk decides what to expect.
        if (round % 3 != 0 && !s.empty()) {
            const auto at = rng() % s.size();
            if (round % 2) s[at] = static_cast<char>(noise[rng() % std::size(noise)]);
            else s.resize(at);  // may cut a sequence short
        }
        // EXPECT_EQ on two const char* compares addresses, not text. That works because both
        // functions walk the same buffer.
        const char* expected = reference_first_invalid(s.data(), s.data() + s.size());
        EXPECT_EQ(text::first_invalid_utf8(s.data(), s.data() + s.size()), expected) << round;
        // The parser meets the same fault at the same place, long text or short.
        const std::string doc_text = "{\"k\":[\"" + s + "\"]}";
        EXPECT_EQ(shallow(doc_text), full(doc_text)) << round;
        // A quote would end the string early, a backslash would start an escape, and a raw newline
        // is a fault of its own, so the position can be predicted only without them.
        if (expected != nullptr && s.find_first_of("\"\\\n") == std::string::npos) {
            // The text before s, {"k":[", is 7 bytes long and columns count from 1, so a fault at
            // offset 0 of s is at column 8. The column counts bytes, not characters.
            const auto column = 7 + static_cast<std::size_t>(expected - s.data()) + 1;
            EXPECT_EQ(full(doc_text), fmt::format("error: invalid unicode code point at line 1 column {}", column))
                << round;
        }
    }
}

}  // namespace
