#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "text/utf8.hpp"

namespace {

TEST(Utf8, ValidityAndUnicodeTrimming) {
    EXPECT_TRUE(text::is_valid_utf8("plain 中文 😀"));
    EXPECT_FALSE(text::is_valid_utf8("bad \xff byte"));
    EXPECT_FALSE(text::is_valid_utf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(text::is_valid_utf8("\xe4\xb8"));      // cut short
    EXPECT_EQ(text::trim_unicode_space(" \t\u3000x y\u00a0\r\n"), "x y");
    EXPECT_TRUE(text::is_blank("\u2028 \u3000\r\n"));
    EXPECT_FALSE(text::is_blank(" {} "));
}

// The first bad byte is found wherever it sits relative to the word-at-a-time scan,
// after ASCII and after valid multi-byte sequences.
TEST(Utf8, FirstInvalidByteAtEveryOffset) {
    const std::string bad[] = {"\xff", "\xc3\x28", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80",
                               "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80", "\xe4\xb8"};
    const std::string fillers[] = {"a", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"};
    for (const auto& filler : fillers) {
        for (std::size_t count = 0; count <= 12; ++count) {
            std::string prefix;
            for (std::size_t i = 0; i < count; ++i) prefix += filler;
            EXPECT_EQ(text::first_invalid_utf8(prefix.data(), prefix.data() + prefix.size()), nullptr);
            for (const auto& b : bad) {
                const std::string text = prefix + b + "tail text";
                const char* at = text::first_invalid_utf8(text.data(), text.data() + text.size());
                EXPECT_EQ(at, text.data() + prefix.size()) << "prefix " << prefix << " bad " << b;
            }
        }
    }
}

// One U+FFFD per maximal ill-formed subsequence: a cut sequence is one replacement, each
// byte that can start no sequence (stray continuation, C0, F5..FF, surrogate lead) another.
TEST(Utf8, LossyConversionReplacesMaximalSubparts) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain \xE4\xB8\xAD", "plain \xE4\xB8\xAD"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE4\xB8\x80\x80", "\xE4\xB8\x80\xEF\xBF\xBD"},
        {"\xE4\xB8x", "\xEF\xBF\xBDx"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
        {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE0\xA0", "\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) {
        const std::string out = text::lossy_utf8(in);
        EXPECT_EQ(out, want);
        EXPECT_TRUE(text::is_valid_utf8(out));
    }
}

TEST(Utf8, DecodeAndSequenceLengths) {
    EXPECT_EQ(text::decode("a", 0).code_point, U'a');
    EXPECT_EQ(text::decode("\xC3\xA9", 0).code_point, U'\u00e9');
    EXPECT_EQ(text::decode("\xE4\xB8\xAD", 0).length, 3u);
    EXPECT_EQ(text::decode("\xF0\x9F\x98\x80", 0).code_point, U'\U0001F600');
    EXPECT_EQ(text::decode("\xED\xA0\x80", 0).length, 0u);
    EXPECT_EQ(text::decode("x", 1).length, 0u);  // past the end
    EXPECT_EQ(text::sequence_length("\xE4\xB8", 0), 0u);
    EXPECT_EQ(text::ill_formed_length("\xE4\xB8", 0), 2u);
    EXPECT_EQ(text::ill_formed_length("\xF0\x9F\x98x", 0), 3u);
    EXPECT_EQ(text::ill_formed_length("\x80\x80", 0), 1u);
    EXPECT_EQ(text::ill_formed_length("\xE0\x80", 0), 1u);  // overlong: the second byte is not allowed
}

// Characters never split a well-formed sequence; a byte that starts none is a character
// of its own.
TEST(Utf8, CharacterCountsAndBoundaries) {
    EXPECT_EQ(text::char_count("abc"), 3u);
    EXPECT_EQ(text::char_count("中文"), 2u);
    EXPECT_EQ(text::char_count("\xE4\xB8"), 2u);
    EXPECT_EQ(text::char_offset("中文a", 1), 3u);
    EXPECT_EQ(text::char_offset("中文a", 9), 7u);
    EXPECT_EQ(text::boundary_at_or_after("中文a", 1), 3u);
    EXPECT_EQ(text::boundary_at_or_after("中文a", 3), 3u);
    EXPECT_EQ(text::boundary_at_or_after("中文", 5), 6u);
    EXPECT_EQ(text::boundary_at_or_after("中文", 9), 6u);
}

}  // namespace
