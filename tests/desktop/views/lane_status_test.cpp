/*
 * Checks how a lane's provider, model and readiness are worked out from the app state. A lane that
 * follows the main route takes the default provider and model, where a non-blank draft wins over
 * the saved value; a dedicated lane uses its own and falls back to the defaults for what is
 * absent. Readiness is then one of three outcomes: route gap, auth gap or key ready. Tests change
 * the snapshot and keys of the fixture before calling app(), and the drafts on the app it returns.
 */
#include "desktop/views/lane_status.hpp"

#include <gtest/gtest.h>

#include "channels_fixture.hpp"

namespace lane_status_test {

using namespace desktop;
using namespace desktop::views;
using test_support::routed_profile;

class LaneStatus : public test_support::ChannelsFixture {};

TEST_F(LaneStatus, EditedDefaultsWinWhenNotBlank) {
    const AgentProfileSummary follower = routed_profile("w", "Writer", "follow_main");
    DesktopApp a = app();
    a.drafts.provider_draft = "  ";
    a.drafts.model_draft = "";
    EXPECT_EQ(lane_effective_provider(a, follower), "openai") << "a blank edit keeps the saved provider";
    EXPECT_EQ(lane_route_label(a, follower), "openai / gpt-5");
    EXPECT_TRUE(lane_key_ready(a, follower));

    // The label and the provider below come back without the outer spaces, so the draft is trimmed
    // before use.
    a.drafts.provider_draft = " anthropic ";
    a.drafts.model_draft = "claude-sonnet-4-6";
    EXPECT_EQ(lane_effective_provider(a, follower), "anthropic");
    EXPECT_EQ(lane_effective_model(a, follower), "claude-sonnet-4-6");
    EXPECT_EQ(lane_route_label(a, follower), "anthropic / claude-sonnet-4-6");
    EXPECT_TRUE(lane_has_auth_gap(a, follower)) << "the edited provider has no key, the saved one has";
    EXPECT_EQ(lane_readiness(a, follower), LaneReadiness::AuthGap);
}

// A blank value and an absent one are different: a dedicated lane with an empty model has no
// route, while one with no model takes the default gpt-5. The first row gives a follower its own
// provider and model, which must be ignored.
TEST_F(LaneStatus, ExactlyOneReadinessHolds) {
    struct Case {
        const char* what;
        AgentProfileSummary lane;
        LaneReadiness readiness;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"follows the saved route", routed_profile("a", "A", "follow_main", "deepseek", "x"), LaneReadiness::KeyReady,
         "openai / gpt-5"},
        {"dedicated, no key", routed_profile("b", "B", "override", "deepseek", "chat"), LaneReadiness::AuthGap,
         "deepseek / chat"},
        {"dedicated, blank provider", routed_profile("c", "C", "override", " ", "chat"), LaneReadiness::RouteGap,
         "Not configured"},
        {"dedicated, blank model, no key either", routed_profile("d", "D", "override", "deepseek", ""),
         LaneReadiness::RouteGap, "Not configured"},
        {"dedicated, absent model falls back", routed_profile("e", "E", "override", "openai", std::nullopt),
         LaneReadiness::KeyReady, "openai / gpt-5"},
    };
    const DesktopApp a = app();
    for (const Case& c : cases) {
        // Adds the three predicates as 0 or 1. A sum of 0 would mean a lane with no state, and 2
        // an overlap, as could happen for the row that lacks both a model and a key.
        const int holds = int(lane_route_unresolved(a, c.lane)) + int(lane_has_auth_gap(a, c.lane)) +
                          int(lane_key_ready(a, c.lane));
        EXPECT_EQ(holds, 1) << c.what;
        EXPECT_EQ(lane_readiness(a, c.lane), c.readiness) << c.what;
        EXPECT_EQ(lane_route_label(a, c.lane), c.label) << c.what;
    }
}

TEST_F(LaneStatus, NoRouteAnywhereIsARouteGapInBothLanguages) {
    // Takes away the default model and also the keys, so both kinds of gap could apply; the route
    // gap has to win.
    snapshot.context.defaults.default_model = "";
    keys.clear();
    DesktopApp a = app();
    const AgentProfileSummary follower = routed_profile("w", "Writer", "follow_main");
    EXPECT_TRUE(lane_route_unresolved(a, follower));
    EXPECT_FALSE(lane_has_auth_gap(a, follower)) << "an unresolved route is never an auth gap";
    EXPECT_EQ(lane_route_label(a, follower), "Not configured");
    a.drafts.language_draft = "zh-CN";
    EXPECT_EQ(lane_route_label(a, follower), "未配置");
}

}  // namespace lane_status_test
