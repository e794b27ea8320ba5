/*
 * Checks the text helpers that count, cut and trim by character instead of by byte. Truncation is
 * tested through a table whose results must also be valid UTF-8, which would catch a cut inside a
 * multi-byte character. The other tests cover counting, taking characters from either end, and
 * trimming Unicode white space, with broken bytes among the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/common/text.hpp"
#include "text/utf8.hpp"

namespace {

std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += unit;
    }
    return out;
}

struct TruncateCase {
    const char* name;
    std::string input;
    // Counted in characters, with the ellipsis included.
    std::size_t max;
    std::string expected;
};

TEST(TruncateMiddle, KeepsEqualHeadAndTailAroundAnEllipsis) {
    const std::string fifty = repeat("a", 20) + repeat("b", 10) + repeat("c", 20);
    // Each side keeps half of max minus one, rounded down. For 42 that is 20 a side and 41
    // characters in all, one below the limit; for 43 it is 21 a side and exactly 43. With max 1
    // both sides are empty.
    const TruncateCase cases[] = {
        {"50 chars, max 42: 20 + 1 + 20", fifty, 42, repeat("a", 20) + "…" + repeat("c", 20)},
        {"50 chars, max 43: 21 + 1 + 21", fifty, 43, repeat("a", 20) + "b…b" + repeat("c", 20)},
        {"exactly max is unchanged", repeat("x", 42), 42, repeat("x", 42)},
        {"shorter is unchanged", "short", 16, "short"},
        {"empty stays empty", "", 16, ""},
        {"multi-byte characters count once and are not split", repeat("中", 10) + repeat("文", 10), 9,
         repeat("中", 4) + "…" + repeat("文", 4)},
        {"emoji are one character each", repeat("😀", 5), 3, "😀…😀"},
        {"max 1 keeps only the ellipsis", "abc", 1, "…"},
    };
    for (const TruncateCase& c : cases) {
        const std::string out = desktop::truncate_middle(c.input, c.max);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_TRUE(text::is_valid_utf8(out)) << c.name;
    }
    EXPECT_EQ(desktop::char_count(desktop::truncate_middle(fifty, 42)), 41u);
    EXPECT_EQ(desktop::char_count(desktop::truncate_middle(fifty, 43)), 43u);
}

TEST(CharCount, CountsScalarValuesAndLoneBytes) {
    EXPECT_EQ(desktop::char_count("abc"), 3u);
    EXPECT_EQ(desktop::char_count("中文"), 2u);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(desktop::char_count("a\xFF" "b"), 3u);        // an invalid byte is one character
    EXPECT_EQ(desktop::char_count("\xE4\xB8"), 2u);        // a cut sequence: each byte on its own
    // Ten characters of three bytes each: the last eight drop the first two whole.
    EXPECT_EQ(desktop::last_chars("一二三四五六七八九十", 8), "三四五六七八九十");
    EXPECT_EQ(desktop::first_chars("中文abc", 3), "中文a");
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(desktop::trim("  zh-Hans \t\n"), "zh-Hans");
    // U+3000 and U+00A0 take three and two bytes in UTF-8, so a test of single bytes would miss
    // them.
    EXPECT_EQ(desktop::trim("\u3000中文\u00A0"), "中文");
    EXPECT_EQ(desktop::trim("\u2003"), "");
    EXPECT_TRUE(desktop::is_blank(" \u2028 "));
    EXPECT_FALSE(desktop::is_blank(" x "));
    // A broken byte is not white space, and trimming does not repair it.
    EXPECT_EQ(desktop::trim("a\xFF"), "a\xFF");
}

}  // namespace
