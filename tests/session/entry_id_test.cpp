/*
 * Checks the form and uniqueness of generated entry ids and the rule for reading the cache switch.
 */
#include <gtest/gtest.h>

#include <regex>

#include "session/entry_id.hpp"

namespace {

TEST(EntryId, ShortIdsAreEightLowerHexDigitsNotInUse) {
    session::EntryIdSet in_use{"00000000", "ffffffff"};
    const std::regex hex8("[0-9a-f]{8}");
    for (int i = 0; i < 200; ++i) {
        auto id = session::new_entry_id(in_use);
        ASSERT_TRUE(std::regex_match(id, hex8)) << id;
        EXPECT_FALSE(in_use.contains(id));
        // Each new id joins the set, so later rounds must avoid it too.
        in_use.insert(id);
    }
}

TEST(EntryIdCache, ValueRule) {
    struct Case {
        const char* value;
        bool enabled;
    };
    // An unset value and one that is not valid UTF-8 both enable, while an empty or unknown word
    // disables. Case and surrounding white space, Unicode spaces included, do not matter.
    const Case cases[] = {
        {nullptr, true},   {"1", true},    {" Yes ", true}, {"ON", true},       {"\u3000true\u00a0", true},
        {"0", false},      {"off", false}, {"", false},     {"enabled", false}, {"\xff", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::entry_id_cache_value_enabled(c.value), c.enabled) << (c.value ? c.value : "(unset)");
}

}  // namespace
