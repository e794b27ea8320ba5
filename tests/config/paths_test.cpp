/*
 * Checks how the agent and sessions directories follow from the environment, and which byte
 * sequences count as valid UTF-8. A sessions variable decides by itself; without it the result is
 * "sessions" under the agent directory, which comes from its own variable or else from the profile
 * folder. The variables are read on each call, so a test has to set them before it asks for a
 * path.
 */
#include "config/paths.hpp"
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/environment.hpp"
#include "support/temp_dir.hpp"

namespace {

using test_support::ScopedEnv;

// In the three inputs nullopt means that the variable is not set, while an empty string means set
// to nothing; the two lead to different directories. The last two members are the expected results
// and may start with "~".
struct DirCase {
    const char* name;
    std::optional<std::string> agent_env;
    std::optional<std::string> sessions_env;
    std::optional<std::string> home;
    std::string agent;
    std::string sessions;
};

// A path as UTF-8 with '/' between its parts on every system (Windows joins with '\\').
std::string generic_text(const std::filesystem::path& path) {
    std::string text = platform::path_to_utf8(path);
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

// "~" stands for the profile folder: $HOME on POSIX, the system's profile folder on Windows.
std::string expand(const std::string& text) {
    if (!text.starts_with("~")) return text;
#ifdef _WIN32
    // The profile folder is asked from the system here, so the HOME value of a case plays no part
    // in the expected path.
    return generic_text(platform::user_profile_dir().value_or(".")) + text.substr(1);
#else
    // The folder is fixed, so a case that expects "~" must set home to "/home/u". "~/.kivo/agent"
    // then becomes "/home/u/.kivo/agent".
    return "/home/u" + text.substr(1);
#endif
}

TEST(DirectoriesTest, FollowTheEnvironmentTable) {
    // An empty agent directory stays empty, and joining "sessions" to it gives the relative path
    // "sessions". A value with bad UTF-8 is treated as if it were unset, so the next source in
    // line is used.
    const DirCase cases[] = {
        {"relative agent dir kept unchanged", "rel/agent", std::nullopt, "/h", "rel/agent", "rel/agent/sessions"},
        {"empty agent dir counts as set", "", std::nullopt, "/h", "", "sessions"},
        {"sessions dir wins over agent dir", "/a", "/elsewhere/s", "/h", "/a", "/elsewhere/s"},
        {"empty sessions dir counts as set", "/a", "", "/h", "/a", ""},
        {"profile folder fallback", std::nullopt, std::nullopt, "/home/u", "~/.kivo/agent", "~/.kivo/agent/sessions"},
        {"trailing separator kept, no second one added", "/a/", std::nullopt, "/h", "/a/", "/a/sessions"},
        {"trailing separator in sessions value kept", "/a", "/s/", "/h", "/a", "/s/"},
#ifndef _WIN32  // the environment is UTF-16 on Windows: its text is never bad UTF-8
        {"invalid UTF-8 agent dir is ignored", "/bad\xff", std::nullopt, "/home/u", "~/.kivo/agent",
         "~/.kivo/agent/sessions"},
        {"invalid UTF-8 sessions dir is ignored", "/a", "/bad\xc0\xaf", "/h", "/a", "/a/sessions"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three guards live until the end of the loop body, so both calls below see the same
        // environment.
        ScopedEnv agent("KIVO_CODING_AGENT_DIR", c.agent_env);
        ScopedEnv sessions("KIVO_SESSIONS_DIR", c.sessions_env);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(generic_text(config::agent_dir()), expand(c.agent));
        EXPECT_EQ(generic_text(config::sessions_dir()), expand(c.sessions));
    }
}

TEST(DirectoriesTest, SeeEnvironmentChangesOnTheNextCall) {
    // Unset on purpose: a value from outside would take precedence and hide the agent directory in
    // the last check.
    ScopedEnv sessions("KIVO_SESSIONS_DIR", std::nullopt);
    {
        // The inner block ends this setting before the second one starts, so the two values do not
        // overlap.
        ScopedEnv agent("KIVO_CODING_AGENT_DIR", "/first");
        EXPECT_EQ(config::agent_dir(), std::filesystem::path("/first"));
    }
    ScopedEnv agent("KIVO_CODING_AGENT_DIR", "/second");
    EXPECT_EQ(config::agent_dir(), std::filesystem::path("/second"));
    // Shows that the sessions directory follows the new agent directory too, with nothing kept
    // from the first call.
    EXPECT_EQ(config::sessions_dir(), std::filesystem::path("/second/sessions"));
}

TEST(Utf8Test, AcceptsWellFormedAndRejectsMalformedText) {
    EXPECT_TRUE(text::is_valid_utf8(""));
    EXPECT_TRUE(text::is_valid_utf8("plain"));
    EXPECT_TRUE(text::is_valid_utf8("\xe4\xb8\xad\xe6\x96\x87"));  // 中文
    EXPECT_TRUE(text::is_valid_utf8("\xf0\x9f\x98\x80"));          // U+1F600
    EXPECT_FALSE(text::is_valid_utf8("\xc0\xaf"));                 // overlong '/'
    EXPECT_FALSE(text::is_valid_utf8("\xed\xa0\x80"));             // surrogate
    // The first sequence past the limit: U+10FFFF itself ends in the lead bytes f4 8f.
    EXPECT_FALSE(text::is_valid_utf8("\xf4\x90\x80\x80"));         // above U+10FFFF
    // The first two bytes of the three-byte character accepted above.
    EXPECT_FALSE(text::is_valid_utf8("\xe4\xb8"));                 // truncated
    EXPECT_FALSE(text::is_valid_utf8("\x80"));                     // lone continuation
}

}  // namespace
