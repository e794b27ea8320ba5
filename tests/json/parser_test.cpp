/*
 * Holds the JSON parser to exact error texts, positions, number classes and decoded strings. Most
 * tests feed a text to a Document and either compare the error or walk the elements of the root
 * value; others go through parse_tree, which builds an independent tree with sorted keys. Long
 * strings with escapes at shifting offsets exercise the block scanner, and one sweep compares its
 * results with nlohmann::json. Several tests parse repeatedly with one Document, so each result is
 * read before the next parse replaces it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "json/document.hpp"
#include "json/tree.hpp"

namespace {

// Folds success into the word "ok" so that a table can compare plain strings. The document ends
// with this call, so the error is returned as a string of its own.
std::string parse_error(std::string_view text) {
    json::Document doc;
    auto r = doc.parse(text);
    if (r) return "ok";
    return r.error().to_string();
}

TEST(JsonParser, SyntaxErrorsNameTheFaultAndItsPosition) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns count bytes from 1 and start again after a newline. Input that ends early is placed
    // at its last byte, so the empty text gives column 0 and "[1," gives 3. A trailing comma is
    // reported at the bracket after it: column 4 in "[1,]". In the row with eight Chinese
    // characters, the quote takes 1 byte, the characters 8 * 3 = 24 and the escape 2, so the bad
    // byte is number 28.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"[1,", "EOF while parsing a list at line 1 column 3"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"{}\n{}", "trailing characters at line 2 column 1"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"// c\n{}", "expected value at line 1 column 1"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"NaN", "expected value at line 1 column 1"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"nul!", "expected ident at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e400", "number out of range at line 1 column 5"},
        {"\"a\\x\"", "invalid escape at line 1 column 4"},
        {"\"\\uD800\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\uDC00\"", "invalid unicode code point at line 1 column 7"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xC3\x28\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
        // Bad UTF-8 is reported before a later fault of the same string.
        {"\"a\xff\tb\"", "invalid unicode code point at line 1 column 3"},
        {"\"中文中文中文中文\\n\xC3\x28\"", "invalid unicode code point at line 1 column 28"},
        {"\"中文中文中文中文中文\xE4\xB8", "invalid unicode code point at line 1 column 32"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << "text: " << c.text;
}

TEST(JsonParser, NestingIsLimitedTo128Levels) {
    const std::string ok = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(parse_error(ok), "ok");
    // One bracket more than allowed. The error is placed at the bracket that goes too deep, the
    // 129th byte, and not at the end of the text.
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    EXPECT_EQ(parse_error(deep), "recursion limit exceeded at line 1 column 129");
    // Far deeper input fails the same way without exhausting the native stack.
    EXPECT_EQ(parse_error(std::string(1'000'000, '[')), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonParser, NumbersAreClassedAsUnsignedSignedOrDouble) {
    struct Case {
        std::string text;
        json::Type type;
    };
    // The rows sit on both sides of each limit: the largest unsigned 64-bit value stays an integer
    // and the next one becomes a double, and likewise below the smallest signed value. A fraction
    // or exponent makes a double even of a whole number. "-0" is a double because an integer zero
    // cannot keep the sign.
    const Case cases[] = {
        {"0", json::Type::Unsigned},
        {"18446744073709551615", json::Type::Unsigned},
        {"18446744073709551616", json::Type::Double},
        {"-1", json::Type::Signed},
        {"-9223372036854775808", json::Type::Signed},
        {"-9223372036854775809", json::Type::Double},
        {"-0", json::Type::Double},
        {"1.0", json::Type::Double},
        {"1e2", json::Type::Double},
        {"1E-2", json::Type::Double},
    };
    for (const auto& c : cases) {
        json::Document doc;
        auto r = doc.parse(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->type(), c.type) << c.text;
    }
    // Checks the values as well as the classes. 18446744073709551616 is 2 to the power 64, which a
    // double holds exactly, and 1e-400 is too small for a double and reads as zero instead of
    // failing.
    json::Document doc;
    EXPECT_EQ(doc.parse("18446744073709551615")->as_u64(), 18446744073709551615ull);
    EXPECT_EQ(doc.parse("-9223372036854775808")->as_i64(), INT64_MIN);
    EXPECT_DOUBLE_EQ(doc.parse("18446744073709551616")->as_double(), 18446744073709551616.0);
    EXPECT_TRUE(std::signbit(doc.parse("-0")->as_double()));
    EXPECT_EQ(doc.parse("1e-400")->as_double(), 0.0);
}

// Numbers beyond a double: too large fails, too small reads as a zero of the same sign,
// whatever the decimal separator of the process locale.
TEST(JsonParser, NumbersOutsideTheDoubleRange) {
    struct Case {
        std::string text;
        std::string result;  // the double's digits, or the error
    };
    // Digits and exponent count together. "0.001e312" is 1e309, above the largest double of about
    // 1.8e308, and fails; "10000e-330" is 1e-326, below the smallest one of about 4.9e-324, and
    // gives zero. The last two rows have exponents that do not fit a signed 64-bit integer, so
    // reading the exponent must not wrap round.
    const Case cases[] = {
        {"1.5e-400", "0"},
        {"-2.5e-330", "-0"},
        {"123.25e-500", "0"},
        {"10000e-330", "0"},
        {"0.00000000000000000001e-310", "0"},
        {"1" + std::string(400, '0'), "number out of range"},
        {"0." + std::string(400, '0') + "1", "0"},
        {"-1.5e400", "number out of range"},
        {"0.001e312", "number out of range"},
        {"1e99999999999999999999", "number out of range"},
        {"1e-99999999999999999999", "0"},
    };
    // Returns the message without its position, since only the outcome matters here. Negative zero
    // compares equal to 0, so the sign has to be asked for with signbit().
    auto read = [](const std::string& text) -> std::string {
        json::Document doc;
        auto r = doc.parse(text);
        if (!r) return r.error().message();
        const double d = r->as_double();
        return d == 0 ? (std::signbit(d) ? "-0" : "0") : "nonzero";
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.text), c.result) << c.text;
    // A locale whose decimal separator is a comma (as a GUI toolkit may set) changes nothing.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Locale names differ between systems and may not be installed, so the first one that can be
    // set is used. With none available, only the run in the starting locale counts.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, name)) continue;
        for (const auto& c : cases) EXPECT_EQ(read(c.text), c.result) << name << ": " << c.text;
        break;
    }
    // The locale belongs to the whole process and would reach later tests. Its name was copied
    // into a string because later setlocale() calls may overwrite the buffer it came from.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(JsonParser, StringsDecodeEscapesAndSurrogatePairs) {
    json::Document doc;
    auto r = doc.parse(R"(["plain", "a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "中文 ok"])");
    ASSERT_TRUE(r);
    std::vector<std::string> got;
    for (auto e : r->elements()) got.emplace_back(e.as_string());
    const std::vector<std::string> want = {"plain", "a\"b\\c/d\b\f\n\r\t", "é中", "😀", "中文 ok"};
    EXPECT_EQ(got, want);
}

// Escapes before, across and after the scanner's 16-byte blocks, several decoded
// strings in one text, and a reused document whose decoded buffer is larger than needed.
TEST(JsonParser, EscapesDecodeAtEveryOffsetOfLongStrings) {
    json::Document doc;
    // Up to 40 bytes before the first escape moves it through more than two blocks of 16. With six
    // lengths of tail this makes 41 * 6 = 246 texts, all parsed by the same document.
    for (std::size_t before = 0; before <= 40; ++before) {
        for (std::size_t after = 0; after <= 40; after += 7) {
            const std::string head(before, 'a');
            const std::string tail(after, 'z');
            const std::string text = "[\"" + head + "\\n" + tail + "\\u00e9\\\"" + head + "\", \"plain" + tail +
                                     "\", \"" + tail + "\\ud83d\\ude00\\t中\"]";
            auto r = doc.parse(text);
            ASSERT_TRUE(r) << text;
            std::vector<std::string> got;
            for (auto e : r->elements()) got.emplace_back(e.as_string());
            const std::vector<std::string> want = {head + "\n" + tail + "é\"" + head, "plain" + tail,
                                                   tail + "😀\t中"};
            ASSERT_EQ(got, want) << text;
        }
    }
    auto small = doc.parse(R"({"k\u0041":"v\/"})");
    ASSERT_TRUE(small);
    const auto member = *small->members().begin();
    EXPECT_EQ(member.key, "kA");
    EXPECT_EQ(member.value.as_string(), "v/");
}

TEST(JsonParser, FaultsAfterAnEscapeArePlacedAtTheirByte) {
    // The quote is byte 1, the escape bytes 2 and 3, and the filler ends at run + 3, so a bad byte
    // after it is at run + 4. For "\q" the backslash stands there and the error names the letter,
    // at run + 5. A text that just stops is placed at its last byte, run + 3.
    for (std::size_t run = 0; run <= 40; ++run) {
        const std::string filler(run, 'x');
        EXPECT_EQ(parse_error("\"\\n" + filler + "\tb\""),
                  "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                      std::to_string(run + 4));
        EXPECT_EQ(parse_error("\"\\n" + filler + "\xC3\x28\""),
                  "invalid unicode code point at line 1 column " + std::to_string(run + 4));
        EXPECT_EQ(parse_error("\"\\n" + filler + "\\q\""),
                  "invalid escape at line 1 column " + std::to_string(run + 5));
        EXPECT_EQ(parse_error("\"\\n" + filler), "EOF while parsing a string at line 1 column " + std::to_string(run + 3));
    }
}

TEST(JsonParser, ObjectsKeepDuplicateKeysInDocumentOrder) {
    json::Document doc;
    auto r = doc.parse(R"({"b":1,"a":{"x":[1,2]},"b":2})");
    ASSERT_TRUE(r);
    std::vector<std::string> keys;
    // The document neither merges nor sorts members, so the repeated key shows up twice and size()
    // counts it twice.
    for (auto m : r->members()) keys.emplace_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(r->size(), 3u);
}

TEST(JsonParser, UntypedTreeSortsKeysAndLastDuplicateWins) {
    // Here the second "b" replaces the first, even though one is a number and the other an object,
    // and the keys of nested objects are sorted too.
    auto tree = json::parse_tree(R"({"b":1,"a":true,"b":{"z":null,"y":-2}})");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->dump(), R"({"a":true,"b":{"y":-2,"z":null}})");
    EXPECT_TRUE((*tree)["b"]["y"].is_number_integer());
    auto big = json::parse_tree("[18446744073709551615, 1.5, -3]");
    ASSERT_TRUE(big);
    // This value is above the signed 64-bit range, so it must stay unsigned to keep its digits.
    EXPECT_TRUE((*big)[0].is_number_unsigned());
    EXPECT_TRUE((*big)[1].is_number_float());
}

TEST(JsonParser, DocumentIsReusableAcrossParses) {
    json::Document doc;
    // The first text holds an escape, so the document has decoded bytes of its own before the
    // second parse; none of them may show up in the new result.
    ASSERT_TRUE(doc.parse(R"({"k":"v\n"})"));
    auto second = doc.parse(R"(["x"])");
    ASSERT_TRUE(second);
    EXPECT_EQ((*second->elements().begin()).as_string(), "x");
}

TEST(JsonParser, DescribesValuesInTheErrorVocabulary) {
    json::Document doc;
    // A whole double keeps its ".0" so that it is not mistaken for an integer, strings are escaped
    // again inside their quotes, and lists and objects are named without their contents.
    auto r = doc.parse(R"([5, -5, 12.0, true, "a\"b", null, [], {}])");
    ASSERT_TRUE(r);
    std::vector<std::string> got;
    for (auto e : r->elements()) got.push_back(e.describe());
    const std::vector<std::string> want = {"integer `5`",   "integer `-5`", "floating point `12.0`",
                                           "boolean `true`", "string \"a\\\"b\"", "null",
                                           "sequence",       "map"};
    EXPECT_EQ(got, want);
}

}  // namespace

namespace {

// Escapes at every distance from each other, from the start and from the end of the
// text, so the string reader's block scans meet them at every position of a block.
TEST(JsonParser, EscapesAtEveryPositionDecodeLikeAnotherReader) {
    const std::string escapes[] = {"\\n", "\\\"", "\\\\", "\\/", "\\u00e9", "\\ud83d\\ude00", "\\u4e2d", "\\t"};
    json::Document doc;
    std::size_t checked = 0;
    // Gaps grow by 1 up to 20 and by 7 from there to 69, which is 28 values. With 12 tails and 8
    // starting escapes that makes 28 * 12 * 8 = 2688 texts.
    for (std::size_t gap = 0; gap < 70; gap += (gap < 20 ? 1 : 7)) {
        for (std::size_t tail = 0; tail < 100; tail += 9) {
            for (std::size_t e = 0; e < std::size(escapes); ++e) {
                std::string body;
                // Each body takes six escapes in a row from the list, starting at e and wrapping
                // round: e = 7 gives 7, 0, 1, 2, 3, 4. The filler letter changes from a to f, so a
                // misplaced block shows in the comparison.
                for (std::size_t i = 0; i < 6; ++i) body += std::string(gap, 'a' + static_cast<char>(i)) + escapes[(e + i) % std::size(escapes)];
                body += "中" + std::string(tail, 'z');
                // The fixed ending of six bytes lets the cuts further down be counted from the
                // end. Dropping six bytes leaves the string open; dropping five keeps its closing
                // quote and leaves the list open. That is why only the shared beginning of the
                // error is compared.
                const std::string text = "[\"" + body + "\",\"x\"]";
                auto ours = doc.parse(text);
                ASSERT_TRUE(ours) << text << ": " << ours.error().to_string();
                const auto theirs = nlohmann::json::parse(text);
                EXPECT_EQ(std::string(ours->elements().begin().operator*().as_string()), theirs[0].get<std::string>()) << text;
                // Cut short anywhere in the last stretch, the text is an unfinished string.
                for (std::size_t cut = text.size() - 6; cut < text.size() - 4; ++cut)
                    EXPECT_EQ(parse_error(std::string_view(text).substr(0, cut)).rfind("EOF while parsing a", 0), 0u) << cut;
                ++checked;
            }
        }
    }
    // Guards against loop bounds changed so far that the sweep passes by checking next to nothing.
    EXPECT_GT(checked, 1000u);
}

}  // namespace
