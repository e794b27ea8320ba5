/*
 * Pins the content of the built-in agent profile list: its order, ids, display names and two of
 * the descriptions. A second test edits one returned list and then checks that a new call still
 * gives the original values.
 */
#include <gtest/gtest.h>

#include "setup_registry/builtin_agent_profiles.hpp"

namespace {

TEST(BuiltinAgentProfiles, FiveProfilesInOrderFollowingTheMainRoute) {
    const auto profiles = setup_registry::builtin_agent_profiles();
    std::vector<std::string> ids, names;
    for (const auto& p : profiles) {
        ids.push_back(p.id);
        names.push_back(p.display_name);
        EXPECT_TRUE(p.prompts.empty()) << p.id;
        EXPECT_FALSE(p.provider) << p.id;
        EXPECT_FALSE(p.model) << p.id;
        EXPECT_FALSE(p.override_mode) << p.id;
        // Only `architect` comes with a skill; the other four must have an empty list.
        EXPECT_EQ(p.skills, p.id == "architect" ? std::vector<std::string>{"senior-architect"}
                                                : std::vector<std::string>{})
            << p.id;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"main", "architect", "implementer", "debugger", "operator"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "Zuvozevor", "Implementer", "Debugger", "Operator"}));
    EXPECT_EQ(profiles[0].description, "General-purpose varnock assistant for everyday coding work.");
    EXPECT_EQ(profiles[4].description, "Deployment, diagnostics, environment checks, and runtime operations.");
}

TEST(BuiltinAgentProfiles, ChangingTheListDoesNotChangeTheNextCall) {
    auto first = setup_registry::builtin_agent_profiles();
    first[0].display_name = "Changed";
    first[1].skills.clear();
    // Dropping the last profile leaves four, so the comparison below already differs by length;
    // the checks on `again` then cover each of the three edits separately.
    first.pop_back();
    EXPECT_NE(first, setup_registry::builtin_agent_profiles());
    const auto again = setup_registry::builtin_agent_profiles();
    EXPECT_EQ(again.size(), 5u);
    EXPECT_EQ(again[0].display_name, "Main");
    EXPECT_EQ(again[1].skills, std::vector<std::string>{"senior-architect"});
}

}  // namespace
