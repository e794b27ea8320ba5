/*
 * Checks reading environment variables as UTF-8 text and finding the user's profile folder.
 * ScopedEnv sets or unsets a variable for the length of a scope, and the value is read while that
 * object is alive. An empty value and an unset one must stay distinct, so results are optional
 * strings. The last tests differ by platform.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/environment.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr const char* kName = "KIVO_PLATFORM_TEST_VARIABLE";

TEST(EnvUnicode, SetEmptyLongAndUnsetValues) {
    const std::string long_value(5000, 'x');  // longer than a first small buffer
    struct Case {
        std::optional<std::string> value;
        std::optional<std::string> expected;
    };
    // The empty string must come back as an empty string and not as nullopt. The non-ASCII row
    // checks that the text survives as UTF-8.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"grüße 你好", "grüße 你好"},
        {long_value, long_value},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Made anew in each pass and destroyed before the next, so it has to be a named object; a
        // temporary would end before the lookup.
        test_support::ScopedEnv env(kName, c.value);
        EXPECT_EQ(platform::env_unicode(kName), c.expected) << c.value.value_or("<unset>").substr(0, 20);
    }
}

TEST(EnvUnicode, AnEmptyValueReadAfterAnUnsetOneIsStillSet) {
    // The failed lookup before must not leak into the next one.
    test_support::ScopedEnv unset(kName, std::nullopt);
    EXPECT_EQ(platform::env_unicode(kName), std::nullopt);
    // Placed over the unset state while the first guard is still alive. The guards are destroyed
    // in reverse order, so this one ends first.
    test_support::ScopedEnv empty(kName, "");
    EXPECT_EQ(platform::env_unicode(kName), "");
}

#ifndef _WIN32
TEST(EnvUnicode, ABytesValueThatIsNotUtf8ReadsAsUnset) {
    // The byte 0xff cannot occur in UTF-8. The lookup gives nullopt and does not pass on the
    // damaged text.
    test_support::ScopedEnv env(kName, std::string("bad\xff"));
    EXPECT_EQ(platform::env_unicode(kName), std::nullopt);
}

TEST(UserProfileDir, HomeWinsWhenSet) {
    test_support::ScopedEnv home("HOME", "/some/home");
    EXPECT_EQ(platform::user_profile_dir(), std::filesystem::path("/some/home"));
}
#else
TEST(UserProfileDir, TheKnownProfileFolderIsReported) {
    // The folder depends on the account that runs the test, so only its presence and its being
    // absolute are checked.
    const auto dir = platform::user_profile_dir();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->is_absolute()) << dir->string();
}
#endif

}  // namespace
