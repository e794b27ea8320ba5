/*
 * Renders the security command center and the capability decision list from an in-memory snapshot
 * and searches the resulting element trees for texts, badges and buttons. There are two ways in:
 * view() lets the page grade the snapshot, while card() takes a hand-made assessment so that
 * drivers and actions can be combined freely. A test edits the snapshot, calls reload() to build a
 * new app from it, and then renders a new tree. Language and tab are set on the app itself, so
 * they have to come after reload(), which replaces the app.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/security_command_center.hpp"
#include "support/kivo_tree.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace security_command_center_test {

using namespace test_support;
using posture::SecurityPostureAction;
using posture::SecurityPostureAssessment;
using posture::SecurityPostureLevel;
using posture::SecurityRiskDriver;
using ui::testing::all_of;
using ui::testing::count_text;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;
using ui::testing::texts;
using M = DesktopMessage;

// Settings that grade Hardened: nothing open, one credential, the bridge off.
SecurityState safe_security() {
    SecurityState s;
    s.profile = "safe";
    s.sandbox_mode = "workspace_write";
    // A non-empty proxy list belongs to the hardened state. DriverDetails empties it and then
    // expects the detail "trustedProxies=none".
    s.gateway.trusted_proxies = {"127.0.0.1"};
    s.gateway.auth_mode = "token";
    s.gateway.auth_token = "tok";
    s.conflict_guard = true;
    s.scoped_directories = {"/work"};
    // Shows up in the stored grants tile as "1 auth sources", next to a count of allow decisions
    // that starts at zero because no decisions are stored here.
    s.auth_provider_count = 1;
    // PlanButtons expects these two paths unchanged inside its OpenPath messages, so a change here
    // has to be repeated there.
    s.permissions_path = "/agent/extension-permissions.json";
    s.auth_path = "/agent/auth.json";
    return s;
}

// For non-negative i the day i % 9 + 1 stays between 1 and 9, so one digit after the literal zero
// gives a two-digit day. i = 0 gives 2026-01-01, i = 8 gives 2026-01-09, and i = 9 wraps to
// 2026-01-01 again.
PermissionDecisionSummary decision(int i, bool allow) {
    return {"ext" + std::to_string(i), "fs.read", allow, "2026-01-0" + std::to_string(i % 9 + 1)};
}

// The texts of the first tone badge (the posture chip) and whether it is the green one.
std::pair<std::string, bool> chip(const Element& tree) {
    // Takes the first match in the order all_of returns containers, so a tone badge placed ahead
    // of the posture chip would be picked up instead.
    for (const ui::Container<M>* c : all_of<ui::Container<M>>(tree)) {
        if (!c->props.style) continue;
        // The style is optional and holds one of several alternatives, so the emptiness check
        // above must come before this dereference. at(0) throws if the badge has no text, which
        // fails the test instead of comparing a blank label.
        if (const auto* tone = std::get_if<ui::ToneBadgeStyle>(&*c->props.style)) return {texts(*c->content).at(0), tone->tone == 1};
    }
    // With no tone badge the label is empty, which cannot equal an expected pair because those all
    // carry a label.
    return {"", false};
}

// Starts every test from a chat snapshot whose security part is replaced by the hardened settings.
// Members initialise in declaration order, so snapshot has to stay above app, which is built from
// it.
class SecurityCommandCenter : public KivoTree {
protected:
    DesktopSnapshot snapshot = [] {
        DesktopSnapshot s = chat_snapshot();
        s.context.security = safe_security();
        return s;
    }();
    DesktopApp app = chat_app(snapshot);
    // Needed after a snapshot edit and before the next render. The whole app is replaced, so
    // drafts and the selected tab set earlier are lost.
    void reload() { app = chat_app(snapshot); }
    Element view() const { return view_security_command_center(app, ViewContext{}); }
    // Level, drivers and actions come from the argument, but paths, grant counts and driver
    // details still come from the app's state.
    Element card(SecurityPostureAssessment p) const { return security_command_card(app, p); }
};

TEST_F(SecurityCommandCenter, HardenedBaseline) {
    const Element tree = view();
    EXPECT_EQ(chip(tree), std::make_pair(std::string("Security · Hardened"), true));
    for (const char* text : {"Security command center", "Baseline", "Sandbox · workspace_write", "Gateway · Disabled",
                             "Bridge · Disabled", "The posture is narrow enough to keep scaling automation carefully.",
                             "Active posture", "safe · workspace_write", "Remote surface", "direct only · Local only",
                             "Stored grants", "0 allow · 1 auth sources", "Runtime edge", "Healthy heartbeat · 0 bridge process",
                             "Risk drivers", "Gateway, bridge, sandbox, and stored grants are staying narrow.",
                             "Optimization plan",
                             "No immediate hardening change is required. Keep this posture narrow and intentional."}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(count_text(tree, "Baseline"), 2u) << "the eyebrow and the one driver tile";
    // The plan has no actions in this state, and the card has no other buttons, so the whole tree
    // must be free of them.
    EXPECT_TRUE(all_of<ui::Button<M>>(tree).empty());
}

TEST_F(SecurityCommandCenter, CriticalFullAccess) {
    snapshot.context.security.sandbox_mode = "full_access";
    // Heartbeat and process count feed the runtime edge tile, which joins them into "Degraded
    // heartbeat · 2 bridge process".
    snapshot.runtime.heartbeat = RuntimeHeartbeat::Degraded;
    snapshot.runtime.bridge_processes = 2;
    reload();
    const Element tree = view();
    EXPECT_EQ(chip(tree), std::make_pair(std::string("Security · Critical"), false));
    EXPECT_TRUE(has_text(tree, "The desktop currently has full machine access and should be narrowed first."));
    // Two hits, as with "Baseline" in the hardened case: the eyebrow names the primary driver and
    // a driver tile repeats it.
    EXPECT_EQ(count_text(tree, "Full access"), 2u);
    EXPECT_TRUE(has_text(tree, "Degraded heartbeat · 2 bridge process"));
    EXPECT_EQ(press(tree, "Lock safe preset"), M(ApplySecurityPreset{SecurityPreset::Safe}));
    // The sentence for an empty plan has to give way once there is an action to offer.
    EXPECT_FALSE(has_text(tree, "No immediate hardening change is required. Keep this posture narrow and intentional."));
}

TEST_F(SecurityCommandCenter, ListsAreCapped) {
    // Five drivers and six actions overflow both lists. The card shows the first three drivers and
    // the first four actions in the order given, so Browser automation, Trusted proxies, Disable
    // bridge and Open permissions drop out.
    const SecurityPostureAssessment p{
        SecurityPostureLevel::Exposed,
        SecurityRiskDriver::ConflictGuardDisabled,
        {SecurityRiskDriver::ConflictGuardDisabled, SecurityRiskDriver::ScopeMissing, SecurityRiskDriver::FullAccessSandbox,
         SecurityRiskDriver::BrowserAutomationExposure, SecurityRiskDriver::TrustedProxiesWeak},
        {SecurityPostureAction::ApplyBalancedPlan, SecurityPostureAction::CheckGateway, SecurityPostureAction::RotateToken,
         SecurityPostureAction::OpenAuth, SecurityPostureAction::DisableBridge, SecurityPostureAction::OpenPermissions}};
    const Element tree = card(p);
    EXPECT_EQ(count_text(tree, "Conflict guard"), 2u) << "eyebrow and first tile";
    EXPECT_TRUE(has_text(tree, "Scope"));
    EXPECT_TRUE(has_text(tree, "Full access"));
    EXPECT_FALSE(has_text(tree, "Browser automation"));
    EXPECT_FALSE(has_text(tree, "Trusted proxies"));
    EXPECT_TRUE(has_text(tree, "Automation reach is broader than the current guardrails."));
    // Collecting the labels in tree order lets one comparison check the cap and the sequence
    // together.
    std::vector<std::string> buttons;
    for (const ui::Button<M>* b : all_of<ui::Button<M>>(tree)) buttons.push_back(texts(*b->content).at(0));
    EXPECT_EQ(buttons, (std::vector<std::string>{"Apply balanced plan", "Check gateway", "Rotate token", "Open auth"}));

    // The primary driver is the baseline but the driver list is empty, so the baseline sentence
    // must be absent: details are written per listed driver. The empty action list still yields
    // the fallback sentence.
    const Element empty = card({SecurityPostureLevel::Guarded, SecurityRiskDriver::HardenedBaseline, {}, {}});
    EXPECT_FALSE(has_text(empty, "Gateway, bridge, sandbox, and stored grants are staying narrow."));
    EXPECT_TRUE(has_text(empty, "No immediate hardening change is required. Keep this posture narrow and intentional."));
}

TEST_F(SecurityCommandCenter, PlanButtons) {
    struct Case {
        SecurityPostureAction action;
        std::string label;
        M message;
        // True expects button style 0 and false expects style 1. Only the two presets that change
        // the whole policy are primary.
        bool primary;
    };
    const std::vector<Case> cases = {
        {SecurityPostureAction::LockSafePreset, "Lock safe preset", ApplySecurityPreset{SecurityPreset::Safe}, true},
        {SecurityPostureAction::ApplyBalancedPlan, "Apply balanced plan", ApplySecurityPreset{SecurityPreset::Balanced}, true},
        {SecurityPostureAction::DisableBridge, "Disable bridge", ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable}, false},
        {SecurityPostureAction::SetLocalGateway, "Set local gateway", ApplyGatewayPreset{GatewayPreset::LocalOnly}, false},
        {SecurityPostureAction::CheckGateway, "Check gateway", RunGatewayHealthCheck{}, false},
        {SecurityPostureAction::RotateToken, "Rotate token", RotateGatewayToken{}, false},
        {SecurityPostureAction::OpenPermissions, "Open permissions", OpenPath{"/agent/extension-permissions.json"}, false},
        {SecurityPostureAction::OpenAuth, "Open auth", OpenPath{"/agent/auth.json"}, false},
    };
    for (const Case& c : cases) {
        // One action and no drivers per card, so the button found by label belongs to the action
        // under test.
        const Element tree = card({SecurityPostureLevel::Exposed, SecurityRiskDriver::HardenedBaseline, {}, {c.action}});
        const ui::Button<M>* button = find_button(tree, c.label);
        // Has to be an ASSERT, because the next two checks dereference the pointer.
        ASSERT_TRUE(button) << c.label;
        EXPECT_EQ(button->press_message, c.message) << c.label;
        // The conditional yields an int known only at run time, and brace initialisation rejects
        // an implicit narrowing, hence the cast.
        EXPECT_EQ(button->props.style, ui::ButtonStyle{static_cast<std::uint8_t>(c.primary ? 0 : 1)}) << c.label;
    }
}

TEST_F(SecurityCommandCenter, BridgeStateAndSurface) {
    struct Case {
        bool enabled;
        std::optional<std::string> device;
        std::string url;
        std::string state, surface;
    };
    // The state looks at the enabled flag first: off reads Disabled even with a device id, on
    // reads Linked with one and Local ready without. The surface looks at the device id first, so
    // a paired device reads Paired even when the bridge is off. Without one, Awaiting redeem needs
    // both an enabled bridge and a URL that is not blank; " \t " counts as no URL.
    const std::vector<Case> cases = {
        {true, "dev-1", "", "Bridge · Linked", "direct only · Paired"},
        {false, "dev-1", "https://cp.example", "Bridge · Disabled", "direct only · Paired"},
        {true, std::nullopt, " \t ", "Bridge · Local ready", "direct only · Local only"},
        {true, std::nullopt, "https://cp.example", "Bridge · Local ready", "direct only · Awaiting redeem"},
        {false, std::nullopt, "https://cp.example", "Bridge · Disabled", "direct only · Local only"},
    };
    for (const Case& c : cases) {
        // All three inputs are overwritten in each round, so nothing carries over from the
        // previous case.
        snapshot.context.local_bridge.enabled = c.enabled;
        snapshot.context.local_bridge.device_id = c.device;
        snapshot.context.local_bridge.control_plane_url = c.url;
        reload();
        const Element tree = view();
        EXPECT_TRUE(has_text(tree, c.state)) << c.state << " / " << c.surface;
        EXPECT_TRUE(has_text(tree, c.surface)) << c.state << " / " << c.surface;
    }
}

TEST_F(SecurityCommandCenter, GatewayLabels) {
    struct Case {
        GatewayPreset preset;
        GatewayHealth health;
        std::string health_pill, mode;
    };
    // The pill follows the health and the mode text follows the preset. LocalOnly appears with two
    // healths and keeps the same mode text. The bridge is left off, which is why every mode ends
    // in "Local only".
    const std::vector<Case> cases = {
        {GatewayPreset::LocalOnly, GatewayHealth::PolicyReady, "Gateway · Policy ready", "local desktop only · Local only"},
        {GatewayPreset::Tailscale, GatewayHealth::Reachable, "Gateway · Reachable", "tailscale serve · Local only"},
        {GatewayPreset::Custom, GatewayHealth::NeedsAttention, "Gateway · Needs attention", "managed custom endpoint · Local only"},
        {GatewayPreset::LocalOnly, GatewayHealth::Invalid, "Gateway · Invalid", "local desktop only · Local only"},
    };
    for (const Case& c : cases) {
        snapshot.context.security.gateway.preset = c.preset;
        snapshot.context.security.gateway.health = c.health;
        reload();
        const Element tree = view();
        EXPECT_TRUE(has_text(tree, c.health_pill)) << c.health_pill;
        EXPECT_TRUE(has_text(tree, c.mode)) << c.mode;
    }
}

TEST_F(SecurityCommandCenter, DriverDetails) {
    // The reference points into the snapshot, which reload() reads but does not replace, so it
    // stays valid throughout.
    SecurityState& s = snapshot.context.security;
    s.profile = "balanced";
    s.default_permissive = true;
    s.gateway.trusted_proxies = {};
    // Only the first diagnostic becomes the driver detail; the second must not appear.
    s.gateway.diagnostics = {"Gateway URL must use http or https", "second"};
    s.permission_decisions = {decision(1, true), decision(2, false), decision(3, true)};
    reload();
    using D = SecurityRiskDriver;
    // This card and the one in CriticalFullAccess are both Critical yet carry different summary
    // sentences, so the level alone does not choose the wording.
    const Element tree = card({SecurityPostureLevel::Critical, D::GatewayInvalid,
                               {D::GatewayInvalid, D::DangerousPolicy, D::TrustedProxiesWeak}, {}});
    EXPECT_TRUE(has_text(tree, "Gateway URL must use http or https"));
    EXPECT_FALSE(has_text(tree, "second"));
    EXPECT_TRUE(has_text(tree, "profile=balanced · defaultPermissive=true · allowDangerous=false"));
    EXPECT_TRUE(has_text(tree, "trustedProxies=none"));
    EXPECT_TRUE(has_text(tree, "Return to a known-safe local posture before trusting gateway handoff."));
    EXPECT_TRUE(has_text(tree, "2 allow · 1 auth sources"));

    // Without a device id the bridge detail ends in "bridge configured only"; the Chinese test
    // sets one and expects the paired wording. The two allow decisions stored above supply the
    // count in the other detail.
    const Element bridge = card({SecurityPostureLevel::Guarded, D::BridgeLocalSurface,
                                 {D::BridgeLocalSurface, D::PermissionSurfaceExpanded}, {}});
    EXPECT_TRUE(has_text(bridge, "http://127.0.0.1:0 · bridge configured only"));
    EXPECT_TRUE(has_text(bridge, "2 allow decisions are retained in the permission store."));
}

TEST_F(SecurityCommandCenter, CapabilityDecisions) {
    // The hardened state stores no decisions, so the list shows its placeholder sentence first.
    Element tree = view_capability_decisions(app, ViewContext{});
    EXPECT_TRUE(has_text(tree, "Capability decisions"));
    EXPECT_TRUE(has_text(tree, "There are no stored extension capability decisions yet. The active profile is still carrying the policy."));

    // Multiples of three are allowed, giving 0, 3, 6 and 9: four allowed and eight denied out of
    // twelve. The list stops after ten rows, ext0 to ext9, while its "12 stored" badge counts them
    // all.
    for (int i = 0; i < 12; ++i) snapshot.context.security.permission_decisions.push_back(decision(i, i % 3 == 0));
    snapshot.context.security.auth_provider_count = 3;
    reload();
    tree = view_capability_decisions(app, ViewContext{});
    EXPECT_TRUE(has_text(tree, "12 stored"));
    EXPECT_TRUE(has_text(tree, "3 providers"));
    EXPECT_EQ(count_text(tree, "Allow") + count_text(tree, "Deny"), 10u);
    EXPECT_EQ(count_text(tree, "Allow"), 4u) << "ext0, ext3, ext6, ext9";
    EXPECT_TRUE(has_text(tree, "ext9"));
    EXPECT_TRUE(has_text(tree, "fs.read · 2026-01-01"));
    EXPECT_FALSE(has_text(tree, "ext10"));
    EXPECT_TRUE(has_text(view(), "4 allow · 3 auth sources")) << "the allowed count ignores the row limit and the denials";
}

TEST_F(SecurityCommandCenter, RightColumnOrder) {
    snapshot.context.security.permission_decisions = {decision(1, true)};
    reload();
    // Set after reload(), which would otherwise discard the tab.
    app.selected_tab = Tab::Security;
    const Element page = view_tab_content(app, ViewContext{});
    // Walks the exact nesting of the page: a row of two, whose second child is a container around
    // a column of three. These pointers lead into page, so it must outlive them, and each ASSERT
    // guards the dereference or index that follows.
    const auto* row = page.get_if<ui::Row<M>>();
    ASSERT_TRUE(row && row->children.size() == 2);
    const auto* share = row->children[1].get_if<ui::Container<M>>();
    ASSERT_TRUE(share);
    const auto* column = share->content->get_if<ui::Column<M>>();
    ASSERT_TRUE(column && column->children.size() == 3);
    EXPECT_TRUE(has_text(column->children[0], "Security command center"));
    EXPECT_FALSE(has_text(column->children[1], "Capability decisions")) << "the machine overview sits between";
    EXPECT_TRUE(has_text(column->children[2], "Capability decisions"));
}

TEST_F(SecurityCommandCenter, Chinese) {
    snapshot.context.local_bridge.enabled = true;
    snapshot.context.local_bridge.device_id = "dev";
    snapshot.context.security.permission_decisions = {decision(1, true), decision(2, false)};
    reload();
    // The language is read from the drafts, so it is set on the rebuilt app rather than in the
    // snapshot.
    app.drafts.language_draft = "zh";
    Element tree = view();
    // Stored values such as workspace_write stay as they are inside translated labels. The grants
    // tile counts one allowed decision and leaves out the denied one.
    for (const char* text : {"安全指挥台", "远程 bridge", "沙箱 · workspace_write", "网关 · 已关闭", "Bridge · 已配对",
                             "当前已经暴露到远程面，应该先确认这是否真是必要能力。", "当前姿态", "远程面",
                             "仅直连 provider · 已完成配对", "已存授权", "1 条允许 · 1 个凭据源", "运行时边界",
                             "健康 心跳 · 0 个 bridge 进程", "风险驱动", "这些就是当前正在扩大或收紧安全面的具体因素。",
                             "http://127.0.0.1:0 · 已存在远程配对", "优化方案",
                             "优先执行前 1 到 2 个动作，直接压缩风险，而不是手动去翻配置。"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // An enabled bridge with a device id is enough to move the otherwise hardened settings to the
    // exposed grade, and it also puts the disable action into the plan.
    EXPECT_EQ(chip(tree), std::make_pair(std::string("安全 · 暴露"), false));
    EXPECT_TRUE(find_button(tree, "关闭 bridge"));
    tree = view_capability_decisions(app, ViewContext{});
    // The verdicts Allow and Deny stay in English in the Chinese list.
    for (const char* text : {"能力决策", "2 条已保存", "1 个凭据源", "Allow", "Deny"}) EXPECT_TRUE(has_text(tree, text)) << text;
}

}  // namespace security_command_center_test
}  // namespace desktop::views
