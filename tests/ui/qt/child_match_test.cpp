/*
 * Runs a table of old and new key lists through match_children(), which decides which existing
 * child each new one takes over. A key is matched only by the same key, and children with an empty
 * key are matched in order among themselves.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ui/qt/child_match.hpp"

namespace {

using ui::qt::ChildMatch;
using ui::qt::match_children;
constexpr std::size_t NONE = ChildMatch::NONE;

// `previous` has one entry for each new child, the index of the old child it takes over or NONE.
// `unused` lists the old indexes nobody took: {"", "x"} to {"y", ""} gives {NONE, 0} and {1}.
struct Case {
    const char* name;
    std::vector<std::string_view> before;
    std::vector<std::string_view> after;
    std::vector<std::size_t> previous;
    std::vector<std::size_t> unused;
};

TEST(MatchChildren, KeyedChildrenFollowTheirKeyAndUnkeyedOnesTheirRankAmongUnkeyed) {
    const std::vector<Case> cases = {
        {"no keys: by place", {"", "", ""}, {"", ""}, {0, 1}, {2}},
        {"notice appears above the composer", {"composer"}, {"notice", "composer"}, {NONE, 0}, {}},
        {"notice vanishes above the composer", {"notice", "composer"}, {"composer"}, {1}, {0}},
        {"keyed notice before unkeyed children moves none of them", {"", ""}, {"notice", "", ""}, {NONE, 0, 1}, {}},
        {"keyed children swap", {"a", "b", "c"}, {"c", "b", "a"}, {2, 1, 0}, {}},
        {"keyed never takes an unkeyed widget", {"", "x"}, {"y", ""}, {NONE, 0}, {1}},
        {"unkeyed never takes a keyed widget", {"x"}, {""}, {NONE}, {0}},
        {"a repeated key gets a new widget", {"a"}, {"a", "a"}, {0, NONE}, {}},
        {"everything new", {}, {"a", ""}, {NONE, NONE}, {}},
        {"everything gone", {"a", ""}, {}, {}, {0, 1}},
    };
    for (const Case& c : cases) {
        const ChildMatch m = match_children(c.before, c.after);
        EXPECT_EQ(m.previous, c.previous) << c.name;
        EXPECT_EQ(m.unused, c.unused) << c.name;
    }
}

}  // namespace
