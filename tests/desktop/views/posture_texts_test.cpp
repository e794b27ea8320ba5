/*
 * Checks the texts, badge tones and button messages that describe a security posture, in English
 * and in Chinese. Tests mostly follow one pattern: take safe_snapshot(), change the fields under
 * test, build an app with app_of(), wrap it in chinese() for the second language, and compare the
 * result with exact strings. The text functions receive the level, driver, preset or health value
 * directly, so a wording can be tested without first bringing the app into that posture. Only the
 * last test runs the assessment that derives a level and a driver from settings.
 */
#include <gtest/gtest.h>

#include <set>

#include "desktop/views/posture_texts.hpp"
#include "health_fixture.hpp"

namespace posture_texts_test {

using namespace desktop;
using namespace desktop::views;
using health_fixture::badge_tone;
using health_fixture::chinese;
using health_fixture::safe_snapshot;
using test_support::app_of;
using Driver = SecurityRiskDriver;
using Level = SecurityPostureLevel;

// Adds nothing to its base. Each test builds its own snapshot and apps, so no test depends on what
// another one changed.
class PostureTexts : public test_support::KivoTree {};

TEST_F(PostureTexts, LevelChipIsGreenOnlyWhenHardened) {
    struct Case {
        Level level;
        const char* english;
        const char* chinese;
        // Hardened expects tone 1 and the other three levels share tone 2, so Guarded, Exposed and
        // Critical are told apart by their words and not by their colour.
        std::uint8_t tone;
    } cases[] = {
        {Level::Hardened, "Security · Hardened", "安全 · 加固", 1},
        {Level::Guarded, "Security · Guarded", "安全 · 受控", 2},
        {Level::Exposed, "Security · Exposed", "安全 · 暴露", 2},
        {Level::Critical, "Security · Critical", "安全 · 严重", 2},
    };
    const DesktopApp en = app_of(safe_snapshot());
    const DesktopApp zh = chinese(app_of(safe_snapshot()));
    for (const Case& c : cases) {
        EXPECT_EQ(badge_tone(security_posture_label(en, c.level), c.english), c.tone) << c.english;
        EXPECT_EQ(badge_tone(security_posture_label(zh, c.level), c.chinese), c.tone) << c.chinese;
    }
}

TEST_F(PostureTexts, SummaryFollowsLevelThenPrimaryDriver) {
    // The level is decisive and the driver only refines it. Hardened paired with FullAccessSandbox
    // still gets the calm sentence, while Critical with the same driver gets the full machine
    // access one. DangerousPolicy likewise reads differently under Exposed and Critical. Drivers
    // without a sentence of their own fall to the general text of their level, as
    // GatewayLocalSurface does under Guarded and Critical.
    struct Case {
        Level level;
        Driver driver;
        const char* english;
    } cases[] = {
        {Level::Hardened, Driver::FullAccessSandbox, "The posture is narrow enough to keep scaling automation carefully."},
        {Level::Guarded, Driver::ScopeMissing, "Scoped mode is selected, but no directories are actually constraining it."},
        {Level::Guarded, Driver::PermissionSurfaceExpanded,
         "The local posture is mostly controlled, but retained grants widen execution."},
        {Level::Guarded, Driver::GatewayLocalSurface,
         "The posture is local and controlled, but still broader than a hardened baseline."},
        {Level::Exposed, Driver::TrustedProxiesWeak, "The surface is open while health or trust boundaries are still weak."},
        {Level::Exposed, Driver::GatewayNeedsAttention,
         "The surface is open while health or trust boundaries are still weak."},
        {Level::Exposed, Driver::BridgeRemoteExposure,
         "A remote surface is already live, so exposure should be justified explicitly."},
        {Level::Exposed, Driver::BrowserAutomationExposure, "Automation reach is broader than the current guardrails."},
        {Level::Exposed, Driver::DangerousPolicy, "The active posture is broader than necessary and should be reduced."},
        {Level::Critical, Driver::GatewayInvalid, "Return to a known-safe local posture before trusting gateway handoff."},
        {Level::Critical, Driver::FullAccessSandbox,
         "The desktop currently has full machine access and should be narrowed first."},
        {Level::Critical, Driver::DangerousPolicy, "Dangerous fallback execution is too open and should be tightened first."},
        {Level::Critical, Driver::GatewayLocalSurface,
         "A critical security posture exists and should be reduced before trusting automation."},
    };
    const DesktopApp app = app_of(safe_snapshot());
    for (const Case& c : cases) {
        // Level and driver are printed as numbers because two rows can expect the same sentence,
        // as TrustedProxiesWeak and GatewayNeedsAttention do under Exposed, and the text alone
        // would not identify the failing row.
        EXPECT_EQ(posture_summary_text(app, c.level, c.driver), c.english) << int(c.level) << "/" << int(c.driver);
    }
    // RemoteGatewayExposure is not in the table above. Here it gets the Chinese wording about a
    // remote surface being live, the same meaning that BridgeRemoteExposure has in English.
    EXPECT_EQ(posture_summary_text(chinese(app), Level::Exposed, Driver::RemoteGatewayExposure),
              "当前已经暴露到远程面，应该先确认这是否真是必要能力。");
}

TEST_F(PostureTexts, EveryDriverHasItsOwnTitleAndHeadlineInBothLanguages) {
    const DesktopApp en = app_of(safe_snapshot());
    const DesktopApp zh = chinese(app_of(safe_snapshot()));
    // Sets drop duplicates, so two drivers sharing a text would leave 13 entries where 14 are
    // expected.
    std::set<std::string> titles, headlines, chinese_headlines;
    // Walks the driver codes 0 to 13, which are 14 values. A driver added with code 14 is not
    // covered until this bound and the three expected sizes are raised together.
    for (int code = 0; code <= 13; ++code) {
        const auto driver = static_cast<Driver>(code);
        titles.insert(risk_driver_title(en, driver));
        headlines.insert(risk_driver_headline(en, driver));
        chinese_headlines.insert(risk_driver_headline(zh, driver));
    }
    EXPECT_EQ(titles.size(), 14u);
    EXPECT_EQ(headlines.size(), 14u);
    EXPECT_EQ(chinese_headlines.size(), 14u);
    // The set sizes prove that texts differ but not that they belong to the right driver; two
    // swapped titles would still count as 14. These samples pin some of the pairs.
    EXPECT_EQ(risk_driver_title(en, Driver::PermissionSurfaceExpanded), "Stored grants");
    EXPECT_EQ(risk_driver_title(zh, Driver::BridgeRemoteExposure), "远程 bridge");
    EXPECT_EQ(risk_driver_headline(en, Driver::ScopeMissing), "Scoped sandbox is not actually narrowed");
    EXPECT_EQ(risk_driver_headline(zh, Driver::HardenedBaseline), "安全基线已收紧");
}

TEST_F(PostureTexts, GatewayDetailsShowTheFirstDiagnosticOrTheFixedText) {
    // The first half relies on safe_snapshot() having no gateway diagnostics, so each gateway
    // driver falls back to its own translated sentence.
    DesktopSnapshot s = safe_snapshot();
    {
        // The inner block limits this app to the case without diagnostics, which lets the name be
        // used again for the one built after the edit.
        const DesktopApp app = app_of(s);
        EXPECT_EQ(risk_driver_detail(app, Driver::GatewayInvalid),
                  "The gateway configuration is invalid and should be reduced.");
        EXPECT_EQ(risk_driver_detail(app, Driver::GatewayNeedsAttention),
                  "The gateway should be re-checked for reachability or auth.");
        EXPECT_EQ(risk_driver_detail(chinese(app), Driver::GatewayInvalid),
                  "网关存在无效配置，需要先回到本机已知安全姿态。");
        EXPECT_EQ(risk_driver_detail(chinese(app), Driver::GatewayNeedsAttention), "网关需要重新检查连通性或鉴权。");
    }
    // Two entries show that only the first is used and that the second is not appended. Both
    // gateway drivers show the same diagnostic, and it appears untranslated in the Chinese app
    // too, replacing the fixed text.
    s.context.security.gateway.diagnostics = {"bind 0.0.0.0 needs a token", "second note"};
    const DesktopApp app = app_of(s);
    for (const DesktopApp& a : {app, chinese(app)}) {
        EXPECT_EQ(risk_driver_detail(a, Driver::GatewayInvalid), "bind 0.0.0.0 needs a token");
        EXPECT_EQ(risk_driver_detail(a, Driver::GatewayNeedsAttention), "bind 0.0.0.0 needs a token");
    }
}

TEST_F(PostureTexts, SettingsValuesAreQuotedRawAndTheSameInBothLanguages) {
    DesktopSnapshot s = safe_snapshot();
    s.context.security.profile = "balanced";
    s.context.security.default_permissive = true;
    // An empty proxy list is written out as "none", so the detail does not end in a bare equals
    // sign.
    s.context.security.gateway.trusted_proxies = {};
    s.context.security.gateway.effective_endpoint = "http://127.0.0.1:18789/v1";
    s.context.security.gateway.bind = "loopback";
    const DesktopApp app = app_of(s);
    // One expectation serves both languages, since these details consist of setting names and raw
    // values. The parts not set above, allowDangerous=false and auth=token, come from
    // safe_snapshot().
    for (const DesktopApp& a : {app, chinese(app)}) {
        EXPECT_EQ(risk_driver_detail(a, Driver::DangerousPolicy),
                  "profile=balanced · defaultPermissive=true · allowDangerous=false");
        EXPECT_EQ(risk_driver_detail(a, Driver::TrustedProxiesWeak), "trustedProxies=none");
        EXPECT_EQ(risk_driver_detail(a, Driver::GatewayLocalSurface),
                  "http://127.0.0.1:18789/v1 · bind=loopback · auth=token");
    }
    s.context.security.gateway.trusted_proxies = {"127.0.0.1", " 10.0.0.0/8"};
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::TrustedProxiesWeak), "trustedProxies=127.0.0.1,  10.0.0.0/8");
}

TEST_F(PostureTexts, BridgeDetailsNameTheAddressAndWhatExposesIt) {
    // The same snapshot is edited step by step and each check builds on the edits before it, so
    // the order of the steps matters.
    DesktopSnapshot s = safe_snapshot();
    s.context.local_bridge.enabled = true;
    // Port 0 is printed as it stands, with no default put in its place. The bridge is enabled but
    // no process is counted, hence "configured only".
    s.context.local_bridge.port = 0;
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::BridgeLocalSurface), "http://127.0.0.1:0 · bridge configured only");
    // A single counted process is enough to change the wording from configured to live.
    s.runtime.bridge_processes = 1;
    s.context.local_bridge.port = 47821;
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::BridgeLocalSurface), "http://127.0.0.1:47821 · bridge process live");
    EXPECT_EQ(risk_driver_detail(chinese(app_of(s)), Driver::BridgeLocalSurface),
              "http://127.0.0.1:47821 · bridge 进程运行中");
    // With a control plane URL and no device id, the URL itself is given as the reason for the
    // exposure. The address in front of it remains the loopback one.
    s.context.local_bridge.control_plane_url = "https://control.example.com";
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::BridgeRemoteExposure),
              "http://127.0.0.1:47821 · a remote control plane URL is configured");
    // The URL is still set at this point, so the result shows precedence: once a device id is
    // present as well, active pairing is reported instead of the configured URL.
    s.context.local_bridge.device_id = "dev-1";
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::BridgeRemoteExposure),
              "http://127.0.0.1:47821 · remote pairing is active");
    EXPECT_EQ(risk_driver_detail(chinese(app_of(s)), Driver::BridgeRemoteExposure),
              "http://127.0.0.1:47821 · 已存在远程配对");
}

TEST_F(PostureTexts, GrantDetailCountsOnlyAllowDecisions) {
    DesktopSnapshot s = safe_snapshot();
    // The third field is the allow flag. With true, false and true the detail reports 2, not the 3
    // decisions stored.
    s.context.security.permission_decisions = {{"ext.a", "exec", true, ""}, {"ext.b", "net", false, ""},
                                               {"ext.c", "fs", true, ""}};
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::PermissionSurfaceExpanded),
              "2 allow decisions are retained in the permission store.");
    EXPECT_EQ(risk_driver_detail(chinese(app_of(s)), Driver::PermissionSurfaceExpanded),
              "2 条允许授权已持久化到权限存储。");
}

TEST_F(PostureTexts, RemoteGatewayDetailJoinsPresetAndMode) {
    DesktopSnapshot s = safe_snapshot();
    // The detail is the preset's label, a separator and the preset's mode text, each in the app's
    // language. Tailscale gives "Tailscale" and "tailscale serve", so rewording either label in
    // GatewayLabelsByPresetAndHealth also changes the strings expected here.
    s.context.security.gateway.preset = GatewayPreset::Tailscale;
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::RemoteGatewayExposure), "Tailscale · tailscale serve");
    EXPECT_EQ(risk_driver_detail(chinese(app_of(s)), Driver::RemoteGatewayExposure),
              "Tailscale 远程 · Tailscale Serve 受控远程");
    s.context.security.gateway.preset = GatewayPreset::Custom;
    EXPECT_EQ(risk_driver_detail(app_of(s), Driver::RemoteGatewayExposure), "Custom · managed custom endpoint");
}

TEST_F(PostureTexts, EachRemedyButtonSendsItsOneMessage) {
    struct Case {
        SecurityPostureAction action;
        const char* english;
        const char* chinese;
        // The expected style of the button: 0 for the two actions that apply a security preset, 1
        // for the other six.
        std::uint8_t kind;
        // Carries the full payload and not just the message type. LockSafePreset and
        // ApplyBalancedPlan send the same type and differ only in the preset inside it. The two
        // OpenPath rows also depend on the paths the test app is built with.
        DesktopMessage message;
    } cases[] = {
        {SecurityPostureAction::LockSafePreset, "Lock safe preset", "切到安全预设", 0,
         ApplySecurityPreset{SecurityPreset::Safe}},
        {SecurityPostureAction::ApplyBalancedPlan, "Apply balanced plan", "应用平衡方案", 0,
         ApplySecurityPreset{SecurityPreset::Balanced}},
        {SecurityPostureAction::DisableBridge, "Disable bridge", "关闭 bridge", 1,
         ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable}},
        {SecurityPostureAction::SetLocalGateway, "Set local gateway", "切到本机网关", 1,
         ApplyGatewayPreset{GatewayPreset::LocalOnly}},
        {SecurityPostureAction::CheckGateway, "Check gateway", "检查网关", 1, RunGatewayHealthCheck{}},
        {SecurityPostureAction::RotateToken, "Rotate token", "轮换令牌", 1, RotateGatewayToken{}},
        {SecurityPostureAction::OpenPermissions, "Open permissions", "打开权限", 1, OpenPath{"/agent/permissions.json"}},
        {SecurityPostureAction::OpenAuth, "Open auth", "打开凭据", 1, OpenPath{"/agent/auth.json"}},
    };
    const DesktopApp en = app_of(safe_snapshot());
    const DesktopApp zh = chinese(app_of(safe_snapshot()));
    for (const Case& c : cases) {
        const Element button = posture_action_label(en, c.action);
        const auto* b = ui::testing::find_button(button, c.english);
        // Stops the test before the pointer is used, and names the label that was not found.
        ASSERT_NE(b, nullptr) << c.english;
        EXPECT_EQ(b->props.style.kind, c.kind) << c.english;
        EXPECT_EQ(b->press_message, c.message) << c.english;
        // The Chinese caption must lead to the same message as the English one: translation may
        // change the words but not the action.
        EXPECT_EQ(ui::testing::press(posture_action_button(zh, c.action), c.chinese), c.message) << c.chinese;
    }
}

TEST_F(PostureTexts, GatewayLabelsByPresetAndHealth) {
    const DesktopApp en = app_of(safe_snapshot());
    const DesktopApp zh = chinese(app_of(safe_snapshot()));
    // The labels depend on the preset passed in and on the language, so one app per language
    // serves all rows and the snapshot's own gateway settings need no change.
    struct PresetCase {
        GatewayPreset preset;
        const char *label, *label_zh, *mode, *mode_zh;
    } presets[] = {
        {GatewayPreset::Disabled, "Disabled", "关闭", "direct only", "仅直连 provider"},
        {GatewayPreset::LocalOnly, "Local only", "仅本机", "local desktop only", "仅本机桌面访问"},
        {GatewayPreset::Tailscale, "Tailscale", "Tailscale 远程", "tailscale serve", "Tailscale Serve 受控远程"},
        {GatewayPreset::Custom, "Custom", "高级自定义", "managed custom endpoint", "自定义托管网关"},
    };
    for (const PresetCase& c : presets) {
        EXPECT_EQ(gateway_preset_label(en, c.preset), c.label);
        EXPECT_EQ(gateway_preset_label(zh, c.preset), c.label_zh);
        EXPECT_EQ(gateway_mode_label(en, c.preset), c.mode);
        EXPECT_EQ(gateway_mode_label(zh, c.preset), c.mode_zh);
    }
    // Health labels are a separate set from preset labels even where the English matches:
    // "Disabled" is 关闭 as a preset but 已关闭 as a health state, so the two cannot share one
    // translation.
    struct HealthCase {
        GatewayHealth health;
        const char *label, *label_zh;
    } healths[] = {
        {GatewayHealth::Disabled, "Disabled", "已关闭"},
        {GatewayHealth::PolicyReady, "Policy ready", "策略就绪"},
        {GatewayHealth::Reachable, "Reachable", "可连通"},
        {GatewayHealth::NeedsAttention, "Needs attention", "需要处理"},
        {GatewayHealth::Invalid, "Invalid", "配置无效"},
    };
    for (const HealthCase& c : healths) {
        EXPECT_EQ(gateway_health_label(en, c.health), c.label);
        EXPECT_EQ(gateway_health_label(zh, c.health), c.label_zh);
    }
}

TEST_F(PostureTexts, SavedPostureIgnoresTheSecurityDrafts) {
    DesktopSnapshot s = safe_snapshot();
    DesktopApp app = app_of(s);
    // Only the unsaved draft is opened up here. The assessment reads the saved settings, so the
    // level stays Hardened.
    app.drafts.sandbox_mode = "full_access";
    EXPECT_EQ(assess_saved_posture(app).level, Level::Hardened);
    // The same value in the saved snapshot does change the result. This shows that the draft was
    // ignored above because of where it is stored, and not because full_access has no effect.
    s.context.security.sandbox_mode = "full_access";
    EXPECT_EQ(assess_saved_posture(app_of(s)).primary_driver, Driver::FullAccessSandbox);
}

}  // namespace posture_texts_test
