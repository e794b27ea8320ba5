/*
 * Checks which ids may become a folder name under a base path. The predicate and the joining
 * function run over the same table and must agree, so a join gives a path exactly when the id
 * counts as plain.
 */
#include "workspace/safe_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SafePath, PlainNamesJoinAndEverythingElseNamesNoFolder) {
    const std::filesystem::path base = "/w/.kivo/memory";
    struct Case {
        std::string id;
        bool plain;
    };
    // The table has no platform switch, so backslashes and drive names must be refused even where
    // they are ordinary file name characters.
    const Case cases[] = {
        {"sys_1700000000000", true},
        {"team alpha", true},
        {"中文系统", true},
        {"a.b", true},
        {"...", true},
        {"..a", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {"..\\..\\x", false},
        {"C:", false},
        {"C:\\Windows", false},
        {"\\\\server\\share", false},
        {std::string("a\0b", 3), false},
        {std::string("\0", 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workspace::is_plain_name(c.id), c.plain) << c.id;
        auto joined = workspace::child_path(base, c.id);
        EXPECT_EQ(joined.has_value(), c.plain) << c.id;
        if (joined) {
            EXPECT_EQ(joined->parent_path(), base) << c.id;
            EXPECT_EQ(joined->filename().string(), c.id);
        }
    }
}

}  // namespace
