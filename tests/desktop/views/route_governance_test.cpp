/*
 * Checks the route governance panel of the channels tab, both as counts and as shown text. A test
 * fills the fixture's snapshot with channel bindings, builds an app from it with app(), then reads
 * route_coverage or searches the element tree that view returns. Language, open binding and the
 * refreshing flag are changed later, on the finished app, and show up only in a newly built view.
 * Button checks compare the message that a press yields; they do not carry it out.
 */
#include <gtest/gtest.h>

#include "channels_fixture.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/route_coverage.hpp"

namespace route_governance_test {

using namespace desktop;
using namespace desktop::views;
using test_support::channel_binding;
using test_support::routed_profile;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;
using M = DesktopMessage;

class RouteGovernance : public test_support::ChannelsFixture {
protected:
    RouteGovernance() {
        // Gives the lanes ops and sales a profile that follows the main route, which has no auth
        // or route gap in these tests. A lane name without a profile, such as ghost or the empty
        // string, counts as missing.
        snapshot.context.agent_profiles = {routed_profile("ops", "Ops", "follow_main"),
                                           routed_profile("sales", "Sales", "follow_main")};
    }
    Element view(const DesktopApp& a) const { return view_channels_tab(a, ViewContext{}); }
};

// Route debt is 5 here: 2 bindings in needs_setup plus 3 missing lanes (ghost, nobody and the
// empty lane of d). The partial and send-only states add nothing themselves; c and d count through
// their lanes. Setup gets the advice line although missing lanes are more numerous.
TEST_F(RouteGovernance, SetupDebtSpeaksFirst) {
    snapshot.context.channel_bindings = {
        channel_binding("a", "telegram", "needs_setup", "ops"), channel_binding("b", "telegram", "needs_setup", "ops"),
        channel_binding("c", "qq", "partial", "ghost"),        channel_binding("d", "feishu_push", "send_only", ""),
        channel_binding("e", "slack", "ready", "nobody")};
    const DesktopApp a = app();
    // The whole struct is compared, so a counter that is not set below, such as the auth gaps, has
    // to keep its default value.
    RouteCoverage expected;
    expected.enabled = 5;
    expected.ready = 1;
    expected.send_only = 1;
    expected.partial = 1;
    expected.needs_setup = 2;
    expected.platforms = 4;
    // Bindings a and b share the lane ops, so two bindings make one staffed lane.
    expected.staffed_lanes = 1;
    expected.missing_lanes = 3;
    EXPECT_EQ(route_coverage(a), expected);
    const Element tree = view(a);
    EXPECT_TRUE(has_text(tree, "2 bindings still need required setup. Finish those before expanding ingress."));
    EXPECT_TRUE(has_text(tree, "2 setup · 3 missing lanes · 0 auth gaps"));
    EXPECT_TRUE(has_text(tree, "5 route debt"));
    // has_text matches a complete text, so the longer platform line below does not count as a hit.
    // The short badge is absent because the debt badge takes its place while there is debt.
    EXPECT_FALSE(has_text(tree, "1 staffed lanes"));
    EXPECT_TRUE(has_text(tree, "4 platforms · 5 enabled · 1 staffed lanes"));
    EXPECT_TRUE(has_text(tree, "1 full · 1 send-only · 1 partial"));
}

// Goes down the order in which the advice is chosen once no setup is pending: missing lanes, then
// auth and route gaps, then send-only and partial routes, then the healthy text. The last badge
// shows the debt while it is above zero and the staffed lanes otherwise. A disabled binding still
// staffs its lane, hence "1 staffed lanes" in that row.
TEST_F(RouteGovernance, InterventionLadder) {
    struct Case {
        const char* what;
        std::vector<ChannelBindingSummary> bindings;
        const char* intervention;
        const char* last_badge;
        const char* intervention_zh;
        const char* last_badge_zh;
    };
    const std::vector<Case> cases = {
        {"missing lanes", {channel_binding("a", "slack", "ready", "ghost")},
         "1 bindings point to missing lanes. Reattach them before enabling delivery.", "1 route debt",
         "有 1 个绑定指向了不存在的分工，启用交付前先把目标重新接好。", "1 项路由债务"},
        {"route gap only", {channel_binding("a", "slack", "ready", "dead")},
         "0 targets have auth gaps and 1 still miss runtime routes.", "1 route debt",
         "当前有 0 个目标存在鉴权缺口，另有 1 个目标还缺少运行时路由。", "1 项路由债务"},
        {"auth gaps count per binding",
         {channel_binding("a", "slack", "ready", "nokey"), channel_binding("b", "slack", "ready", "nokey")},
         "2 targets have auth gaps and 0 still miss runtime routes.", "2 route debt",
         "当前有 2 个目标存在鉴权缺口，另有 0 个目标还缺少运行时路由。", "2 项路由债务"},
        {"send-only needs review",
         {channel_binding("a", "slack", "ready", "ops"), channel_binding("b", "feishu_push", "send_only", "sales")},
         "1 send-only and 0 partial routes still need policy review before they count as full ingress.",
         "2 staffed lanes", "还有 1 个仅发送和 0 个部分能力路由，需要策略复核后才能算作完整入口。", "2 条已编组"},
        {"a disabled binding with incomplete setup is no setup debt",
         {channel_binding("a", "slack", "disabled", "ops", false)},
         "Route coverage is in a healthy state for the current ingress surface.", "1 staffed lanes",
         "当前入口面的路由覆盖状态比较健康。", "1 条已编组"},
        {"no bindings", {}, "Route coverage is in a healthy state for the current ingress surface.", "0 staffed lanes",
         "当前入口面的路由覆盖状态比较健康。", "0 条已编组"},
    };
    // Both profiles override the main route. The empty model of dead makes a route gap, while
    // nokey has a complete route but no credentials, which makes an auth gap.
    snapshot.context.agent_profiles.push_back(routed_profile("dead", "Dead", "override", "openai", ""));
    snapshot.context.agent_profiles.push_back(routed_profile("nokey", "No key", "override", "deepseek", "chat"));
    for (const Case& c : cases) {
        snapshot.context.channel_bindings = c.bindings;
        DesktopApp a = app();
        Element tree = view(a);
        EXPECT_TRUE(has_text(tree, c.intervention)) << c.what;
        EXPECT_TRUE(has_text(tree, c.last_badge)) << c.what;
        // The same app is rendered again, so the Chinese texts must come from the same counts as
        // the English ones.
        a.drafts.language_draft = "zh";
        tree = view(a);
        EXPECT_TRUE(has_text(tree, c.intervention_zh)) << c.what;
        EXPECT_TRUE(has_text(tree, c.last_badge_zh)) << c.what;
    }
}

// The disabled binding d still adds its platform: telegram, qq and Telegram give 3, while only a,
// b and c count as enabled. All four share ops, and a partial route is no debt.
TEST_F(RouteGovernance, DistinctPlatformsAndStaffedLanes) {
    snapshot.context.channel_bindings = {channel_binding("a", "telegram", "ready", "ops"),
                                         channel_binding("b", "telegram", "ready", "ops"),
                                         channel_binding("c", "qq", "partial", "ops"),
                                         channel_binding("d", "Telegram", "ready", "ops", false)};
    const RouteCoverage c = route_coverage(app());
    EXPECT_EQ(c.platforms, 3u) << "platform texts compare case-sensitively";
    EXPECT_EQ(c.staffed_lanes, 1u);
    EXPECT_EQ(c.enabled, 3u);
    EXPECT_EQ(c.route_debt(), 0u);
}

TEST_F(RouteGovernance, SelectedFocus) {
    snapshot.context.channel_bindings = {channel_binding("a", "telegram", "ready", "ops"),
                                         channel_binding("b", "qq", "partial", "ops")};
    DesktopApp a = app();
    EXPECT_TRUE(has_text(view(a), "Name of a · Ready"));
    a.drafts.channel_binding_id = "b";
    EXPECT_TRUE(has_text(view(a), "Name of b · Partial"));
    // An id that matches no binding leaves the focus empty; it does not fall back to the first
    // binding.
    a.drafts.channel_binding_id = "missing";
    EXPECT_TRUE(has_text(view(a), "No binding open"));
    a.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(view(a), "当前没有打开绑定"));
    a.drafts.channel_binding_id = "b";
    EXPECT_TRUE(has_text(view(a), "Name of b · 部分能力"));
}

TEST_F(RouteGovernance, Buttons) {
    DesktopApp a = app();
    Element tree = view(a);
    EXPECT_EQ(press(tree, "Security"), M(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Agents"), M(SelectTab{Tab::Agents}));
    EXPECT_EQ(press(tree, "Settings"), M(OpenPath{"/work/project/.kivo/settings.json"})) << "the project file, not the global one";
    EXPECT_EQ(press(tree, "Refresh"), M(RequestRefresh{}));
    a.refreshing = true;
    tree = view(a);
    // The button has to be found first, so that the empty press below speaks of a button that is
    // shown but gives no message.
    ASSERT_TRUE(find_button(tree, "Refreshing..."));
    EXPECT_FALSE(press(tree, "Refreshing..."));
}

// The debt of 2 is one pending setup plus the missing lane ghost; the send-only state of b is
// counted separately.
TEST_F(RouteGovernance, ChineseTexts) {
    snapshot.context.channel_bindings = {channel_binding("a", "telegram", "needs_setup", "ops"),
                                         channel_binding("b", "qq", "send_only", "ghost")};
    DesktopApp a = app();
    a.drafts.language_draft = "zh";
    const Element tree = view(a);
    for (const char* text : {"路由治理", "覆盖 / 债务 / 目标", "2 个已启用", "0 个就绪", "1 个仅发送", "2 项路由债务",
                             "2 个平台 · 2 个启用 · 1 条已编组", "0 个完整 · 1 个仅发送 · 0 个部分能力",
                             "1 个待配置 · 1 个分工缺失 · 0 个鉴权缺口", "还有 1 个绑定缺少必填配置，扩展入口之前先把这些补齐。",
                             "覆盖范围", "交付结构", "路由债务", "当前焦点", "干预建议", "安全", "分工", "设置", "刷新"})
        EXPECT_TRUE(has_text(tree, text)) << text;
    EXPECT_EQ(press(tree, "设置"), M(OpenPath{"/work/project/.kivo/settings.json"}));
}

}  // namespace route_governance_test
