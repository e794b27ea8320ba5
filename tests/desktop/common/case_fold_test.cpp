/*
 * Checks lower-casing and case-blind search on UTF-8 text beyond ASCII, including text that
 * changes length or is not valid.
 */
#include <gtest/gtest.h>

#include "desktop/common/case_fold.hpp"

namespace {

using desktop::contains_folded;
using desktop::fold_case;

TEST(CaseFold, LowersEveryScriptAndRepairsBadBytes) {
    // The capital sharp s becomes one ß, not "ss".
    EXPECT_EQ(fold_case("ÀÉÎÕÜ ẞ"), "àéîõü ß");
    EXPECT_EQ(fold_case("ПРИВЕТ Мир"), "привет мир");
    EXPECT_EQ(fold_case("中文ABC"), "中文abc");
    EXPECT_EQ(fold_case("İSTANBUL"), "i\u0307stanbul");  // one capital becomes two characters
    // The byte FF cannot occur in UTF-8, so it turns into U+FFFD, the three bytes EF BF BD.
    EXPECT_EQ(fold_case("a\xff"), "a\xEF\xBF\xBD");
    EXPECT_EQ(fold_case(""), "");
}

TEST(CaseFold, ContainsFoldedMatchesAcrossCase) {
    EXPECT_TRUE(contains_folded("Hello WORLD", "o w"));
    EXPECT_TRUE(contains_folded("Ошибка СЕТИ", "сети"));
    EXPECT_TRUE(contains_folded("", ""));
    EXPECT_FALSE(contains_folded("Hello", "hello!"));
}

}  // namespace
