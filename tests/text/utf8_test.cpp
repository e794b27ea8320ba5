#include <gtest/gtest.h>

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

}  // namespace
