/*
 * Checks UTF-8 validation and the trimming and blank test that also know Unicode spaces.
 */
#include <gtest/gtest.h>

#include "json/utf8.hpp"

namespace {

TEST(Utf8, ValidityAndUnicodeTrimming) {
    EXPECT_TRUE(json::is_valid_utf8("plain 中文 😀"));
    EXPECT_FALSE(json::is_valid_utf8("bad \xff byte"));
    EXPECT_FALSE(json::is_valid_utf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(json::is_valid_utf8("\xe4\xb8"));      // cut short
    // The ideographic space in front and the no-break space behind are trimmed along with the
    // ASCII ones, while the space between x and y stays.
    EXPECT_EQ(json::trim_unicode_space(" \t\u3000x y\u00a0\r\n"), "x y");
    EXPECT_TRUE(json::is_blank("\u2028 \u3000\r\n"));
    EXPECT_FALSE(json::is_blank(" {} "));
}

}  // namespace
