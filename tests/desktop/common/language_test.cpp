/*
 * Checks which language settings count as Chinese, and how an unsaved draft and the saved value
 * together choose the interface language.
 */
#include <gtest/gtest.h>

#include "desktop/common/language.hpp"

namespace {

TEST(IsChineseLanguage, AcceptsTheFiveWordsInAnyAsciiCase) {
    // Outer white space is dropped and ASCII case ignored, then the whole word must match. So "
    // zh-Hans  " passes, while "zh_CN" fails on its underscore and "zh-TW" because a "zh" prefix
    // is not enough.
    const struct {
        const char* value;
        bool chinese;
    } cases[] = {
        {"zh", true},          {"  zh-Hans  ", true}, {"ZH-CN", true},    {"Chinese", true}, {"cn", true},
        {"\tzh\n", true},      {"zh_CN", false},      {"zh-TW", false},   {"", false},       {"   ", false},
        {"en", false},         {"中文", false},        {"chinese!", false}, {"zh-hant", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop::is_chinese_language(c.value), c.chinese) << '"' << c.value << '"';
    }
}

TEST(InterfaceLanguage, DraftDecidesUnlessBlank) {
    EXPECT_TRUE(desktop::interface_is_chinese("   ", "zh"));     // blank draft: the saved language
    EXPECT_FALSE(desktop::interface_is_chinese("en", "zh"));     // the draft overrides
    EXPECT_TRUE(desktop::interface_is_chinese("zh-CN ", "en"));  // before it is saved
    // With both values blank the interface is not Chinese.
    EXPECT_FALSE(desktop::interface_is_chinese("", ""));
    EXPECT_EQ(desktop::pick_language(true, "Refresh", "刷新"), "刷新");
    EXPECT_EQ(desktop::pick_language(false, "Refresh", "刷新"), "Refresh");
}

}  // namespace
