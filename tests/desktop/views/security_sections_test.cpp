/*
 * Renders the policy, local bridge, gateway access and machine overview sections and checks their
 * texts, button styles and the messages their controls send. Saved state goes into a snapshot,
 * which app_of turns into an app; unsaved edits are then made on app.drafts. Many checks turn on
 * which of the two a label follows. A tree reflects the app at the time it was built, so each edit
 * is followed by a new render, and a rebuilt app starts with new drafts, which means the language
 * has to be set again.
 */
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/gateway_access.hpp"
#include "desktop/views/pages.hpp"
#include "ui/testing.hpp"

namespace security_sections_test {

using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::views::Element;
using desktop::views::ViewContext;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;

// The style expected on the choice that matches the current draft; the other choices carry
// kAction.
const ui::ButtonStyle kPrimary{0};
const ui::ButtonStyle kAction{1};

// These four wrappers render one section each with a default ViewContext, so a test names only the
// app it varies.
Element policy(const DesktopApp& app) { return desktop::views::view_security_policy(app, ViewContext{}); }
Element bridge(const DesktopApp& app) { return desktop::views::view_local_bridge_section(app, ViewContext{}); }
Element gateway(const DesktopApp& app) { return desktop::views::view_gateway_access_section(app, ViewContext{}); }
Element machine(const DesktopApp& app) { return desktop::views::view_machine_overview(app, ViewContext{}); }

// Common starting point with a balanced profile and workspace sandbox. Tests change single fields
// before building the app.
DesktopSnapshot security_snapshot() {
    DesktopSnapshot s;
    s.context.security.profile = "balanced";
    s.context.security.sandbox_mode = "workspace_write";
    s.context.security.scoped_directories = {"/src", "/data"};
    // Default-constructed entries are enough, since these tests look at how many decisions there
    // are and not at their content.
    s.context.security.permission_decisions.resize(2);
    s.context.security.permissions_path = "/home/me/.kivo/agent/extension-permissions.json";
    s.context.security.auth_path = "/home/me/.kivo/agent/auth.json";
    s.context.project_settings_path = "/work/.kivo/settings.json";
    // The same port that an empty port field stands for, which the save button cases below rely
    // on.
    s.context.local_bridge.port = 43115;
    return s;
}

TEST(SecurityPolicy, HighlightsOnlyExactValuesAndShowsTheDraftAsTyped) {
    DesktopApp app = test_support::app_of(security_snapshot());
    Element tree = policy(app);
    EXPECT_TRUE(has_text(tree, "Profile · balanced"));
    EXPECT_TRUE(has_text(tree, "Sandbox · workspace_write"));
    EXPECT_TRUE(has_text(tree, "2 decisions"));
    EXPECT_EQ(find_button(tree, "balanced")->props.style, kPrimary);
    EXPECT_EQ(find_button(tree, "safe")->props.style, kAction);
    EXPECT_EQ(find_button(tree, "workspace")->props.style, kPrimary);
    // The input shows the stored list joined with "; ", so two directories become one editable
    // line.
    EXPECT_EQ(ui::testing::find_input(tree, "Scoped directories (; separated)")->props.value, "/src; /data");

    // Differs from the button value by its capital letter alone. The badge repeats the draft as
    // typed, but the comparison is exact, so no profile button lights up.
    app.drafts.security_profile = "Balanced";
    // No button offers this mode, so the sandbox row has no highlighted choice either.
    app.drafts.sandbox_mode = "read_only";
    tree = policy(app);
    EXPECT_TRUE(has_text(tree, "Profile · Balanced"));
    for (std::string_view label : {"safe", "balanced", "permissive", "workspace", "scoped", "full"}) {
        EXPECT_EQ(find_button(tree, label)->props.style, kAction) << label;
    }
}

TEST(SecurityPolicy, EveryControlSendsItsMessage) {
    DesktopSnapshot s = security_snapshot();
    s.context.security.permission_decisions.clear();
    // An empty path does not remove the button: it still sends OpenPath, with an empty string.
    s.context.security.auth_path.clear();
    DesktopApp app = test_support::app_of(s);
    const Element tree = policy(app);
    EXPECT_TRUE(has_text(tree, "0 decisions"));
    // Labels and values differ in places: "scoped" sends workspace_scoped and "full" sends
    // full_access, so a renamed label must not change the value sent.
    const struct {
        std::string_view label;
        DesktopMessage message;
    } presses[] = {
        {"Safe workstation", desktop::ApplySecurityPreset{desktop::SecurityPreset::Safe}},
        {"Automation lab", desktop::ApplySecurityPreset{desktop::SecurityPreset::Permissive}},
        {"permissive", desktop::UpdateSecurityProfile{"permissive"}},
        {"scoped", desktop::UpdateSandboxMode{"workspace_scoped"}},
        {"full", desktop::UpdateSandboxMode{"full_access"}},
        {"保存安全策略", desktop::SaveSecuritySettings{}},
        {"打开权限存储", desktop::OpenPath{"/home/me/.kivo/agent/extension-permissions.json"}},
        {"Open auth", desktop::OpenPath{""}},
    };
    for (const auto& p : presses) EXPECT_EQ(press(tree, p.label), p.message) << p.label;
    // A toggle sends the new value, not the current one. Both flags are off here, so both messages
    // carry true.
    EXPECT_EQ(ui::testing::toggle(tree, "allowDangerous"), DesktopMessage(desktop::ToggleSecurityAllowDangerous{true}));
    EXPECT_EQ(ui::testing::toggle(tree, "Conflict guard"), DesktopMessage(desktop::ToggleConflictGuard{true}));
    // The typed text travels whole; it is not split into directories at this point.
    EXPECT_EQ(ui::testing::type_into(tree, "Scoped directories (; separated)", "/a; /b"),
              DesktopMessage(desktop::UpdateScopedDirectories{"/a; /b"}));

    app.drafts.language_draft = "zh";
    const Element zh = policy(app);
    EXPECT_TRUE(has_text(zh, "安全策略"));
    EXPECT_TRUE(has_text(zh, "0 条决策"));
    // press yields an empty result when nothing is sent, so its truth value shows that the button
    // is active.
    EXPECT_TRUE(press(zh, "保存安全策略"));
    EXPECT_EQ(press(zh, "打开凭据"), DesktopMessage(desktop::OpenPath{""}));
}

TEST(LocalBridge, StatusPairingAndNextStepFollowTheSavedSettings) {
    struct Case {
        bool enabled;
        std::optional<std::string> device_id;
        std::string url;
        std::string status, pairing, next;
    };
    // The next step depends first on the enabled flag: off gives the same advice whatever the
    // device id or URL. When on, a device id leads to the advice on narrow scopes, a URL without a
    // device id to redeeming the link, and neither to verifying the local endpoint. Two spaces
    // count as no URL.
    const Case cases[] = {
        {false, {}, "", "Disabled", "Local only", "Enable this only when localhost control or web pairing is needed."},
        {true, {}, "  ", "Local ready", "Local only",
         "Verify local /bridge/rpc first, then add a control plane URL when pairing is needed."},
        {true, {}, "https://cp.example", "Local ready", "Awaiting redeem",
         "Redeem the link from the web control plane to mint a device id."},
        {false, {}, "https://cp.example", "Disabled", "Local only",
         "Enable this only when localhost control or web pairing is needed."},
        {false, "dev-1", "", "Disabled", "Paired", "Enable this only when localhost control or web pairing is needed."},
        {true, "dev-1", "", "Linked", "Paired",
         "Keep scopes narrow and start the bridge process only for real remote work."},
    };
    for (const Case& c : cases) {
        DesktopSnapshot s = security_snapshot();
        s.context.local_bridge.enabled = c.enabled;
        s.context.local_bridge.device_id = c.device_id;
        s.context.local_bridge.control_plane_url = c.url;
        const Element tree = bridge(test_support::app_of(s));
        EXPECT_TRUE(has_text(tree, "Status · " + c.status)) << c.status;
        EXPECT_TRUE(has_text(tree, "Link · " + c.pairing)) << c.pairing;
        EXPECT_TRUE(has_text(tree, c.next)) << c.next;
        // Process state comes from the runtime part of the snapshot, so even a linked bridge reads
        // idle while no process is counted.
        EXPECT_TRUE(has_text(tree, "Bridge process idle"));
    }
}

TEST(LocalBridge, SavedValuesEndpointsAndFallbacks) {
    DesktopSnapshot s = security_snapshot();
    s.context.local_bridge.port = 8080;
    // Forty characters exceed the 28 allowed, so the id is shortened in the middle. The expected
    // text is built with the same helper, which makes this a check of the limit rather than of the
    // shortened form.
    s.context.local_bridge.device_id = std::string(40, 'd');
    s.runtime.bridge_processes = 1;
    DesktopApp app = test_support::app_of(s);
    Element tree = bridge(app);
    EXPECT_TRUE(has_text(tree, "Bridge process live"));
    // The saved port has to reach the endpoint addresses, here 8080 in place of the starting
    // 43115.
    EXPECT_TRUE(has_text(tree, "http://127.0.0.1:8080/bridge/skills/install"));
    EXPECT_TRUE(has_text(tree, "No remote scopes granted yet"));
    EXPECT_TRUE(has_text(tree, "Not configured"));
    EXPECT_TRUE(has_text(tree, "0 scopes"));
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(std::string(40, 'd'), 28)));
    EXPECT_EQ(press(tree, "Open project settings"), DesktopMessage(desktop::OpenPath{"/work/.kivo/settings.json"}));
    // Submitting the device label field sends the same message as the save button.
    EXPECT_EQ(ui::testing::submit(tree, "Studio Mac"), DesktopMessage(desktop::SaveLocalBridgeSettings{}));

    // The app was built before this edit, so it is built again below, and the language is set
    // after that.
    s.context.local_bridge.allowed_scopes = {"systems_read", "remote_launch"};
    app = test_support::app_of(s);
    app.drafts.language_draft = "zh";
    tree = bridge(app);
    EXPECT_TRUE(has_text(tree, "systems_read · remote_launch"));
    EXPECT_TRUE(has_text(tree, "2 个 scope"));
    EXPECT_TRUE(has_text(tree, "本机设备桥接"));
}

TEST(LocalBridge, SaveButtonAppearsOnlyWithUnsavedEdits) {
    struct Case {
        std::uint16_t saved_port;
        std::string edited_port;
        bool unsaved;
    };
    // The port field is compared as a number: " 43115 " and "+8080" equal their saved ports, and
    // an empty field stands for 43115, so it is unchanged against 43115 but an edit against 8080.
    // Text that is no valid port counts as unsaved: 70000 is above the 16-bit maximum of 65535, -1
    // is negative, 80a has a trailing letter and + has no digits.
    const Case cases[] = {
        {43115, " 43115 ", false}, {43115, "", false},  {8080, "", true},     {8080, "+8080", false},
        {8080, "70000", true},     {8080, "-1", true},  {8080, "80a", true},  {8080, "+", true},
    };
    for (const Case& c : cases) {
        DesktopSnapshot s = security_snapshot();
        s.context.local_bridge.port = c.saved_port;
        DesktopApp app = test_support::app_of(s);
        app.drafts.bridge_port = c.edited_port;
        const Element tree = bridge(app);
        // The two labels exclude each other, so each case checks that one is present and the other
        // absent.
        EXPECT_EQ(has_text(tree, "Save local bridge"), c.unsaved) << c.edited_port;
        EXPECT_EQ(has_text(tree, "Saved"), !c.unsaved) << c.edited_port;
    }
    DesktopSnapshot s = security_snapshot();
    s.context.local_bridge.device_label = "Studio";
    DesktopApp app = test_support::app_of(s);
    app.drafts.bridge_device_label = " Studio ";
    // Surrounding spaces do not count as an edit of the label, and the button reading "Saved"
    // sends nothing when pressed.
    EXPECT_FALSE(press(bridge(app), "Saved"));
    app.drafts.bridge_device_label = "Laptop";
    EXPECT_EQ(press(bridge(app), "Save local bridge"), DesktopMessage(desktop::SaveLocalBridgeSettings{}));
    // The toggle inverts the draft, so a draft of true has to send false.
    app.drafts.bridge_enabled = true;
    EXPECT_EQ(ui::testing::toggle(bridge(app), "Enable local bridge"),
              DesktopMessage(desktop::ToggleLocalBridgeEnabled{false}));
}

TEST(GatewayAccess, TokenPreviewCountsCharactersNotBytes) {
    // Up to 12 characters the token is hidden whole; from 13 on the first four and last four show
    // around an ellipsis. The Chinese token has 12 characters but 36 bytes in UTF-8, so a byte
    // count would wrongly reveal part of it. Adding x makes 13 and shows 令牌令牌…牌令牌x. An absent
    // token and an empty one also read differently.
    const struct {
        std::optional<std::string> token;
        std::string preview;
    } cases[] = {{std::nullopt, "Not generated"},
                 {"", "stored"},
                 {"0123456789", "stored"},
                 {"0123456789a", "stored"},  // hidden whole, as in the copied document
                 {"0123456789ab", "stored"},
                 {"0123456789abc", "0123…9abc"},
                 {"令牌令牌令牌令牌令牌令牌", "stored"},
                 {"令牌令牌令牌令牌令牌令牌x", "令牌令牌…牌令牌x"}};
    for (const auto& c : cases) {
        desktop::GatewayAccessState g;
        g.auth_token = c.token;
        EXPECT_EQ(desktop::views::format_token_preview(g), c.preview);
    }
}

TEST(GatewayAccess, SavedStateCountsAndWhatTheDraftsMark) {
    DesktopSnapshot s = security_snapshot();
    // Refers into s, so the later edits through g change the snapshot and need a rebuilt app to
    // show.
    desktop::GatewayAccessState& g = s.context.security.gateway;
    g.preset = desktop::GatewayPreset::LocalOnly;
    g.health = desktop::GatewayHealth::Invalid;
    // A token is stored as well, and its preview still appears below, yet in this mode the badge
    // reads "Token missing". The second half switches to token mode and expects "Token ready".
    g.auth_mode = "password";
    g.auth_token = "secret-token-value";
    // One more than the section lists: the first three appear and "four" is left out.
    g.diagnostics = {"one", "two", "three", "four"};
    DesktopApp app = test_support::app_of(s);
    // The draft now disagrees with the saved preset. The highlight moves to the draft's choice,
    // using style 3 here rather than 0, while the saved one looks like an ordinary button.
    app.drafts.gateway_preset = desktop::GatewayPreset::Tailscale;
    Element tree = gateway(app);
    EXPECT_TRUE(has_text(tree, "Token missing"));
    EXPECT_TRUE(has_text(tree, "0 bindings enabled"));
    EXPECT_TRUE(has_text(tree, "0 enabled · 0 ready · 0 need setup"));
    EXPECT_TRUE(has_text(tree, "Save once to mint a token.")) << "follows the saved health, not the chosen preset";
    // The 18 characters of the stored token are above the limit, so the first and last four are
    // shown.
    EXPECT_TRUE(has_text(tree, "secr…alue"));
    EXPECT_TRUE(has_text(tree, "None"));
    EXPECT_TRUE(has_text(tree, "three"));
    EXPECT_FALSE(has_text(tree, "four"));
    EXPECT_EQ(find_button(tree, "Remote via Tailscale")->props.style, ui::ButtonStyle{3});
    EXPECT_EQ(find_button(tree, "Local only")->props.style, kAction);
    EXPECT_EQ(press(tree, "Custom advanced"), DesktopMessage(desktop::ApplyGatewayPreset{desktop::GatewayPreset::Custom}));
    EXPECT_EQ(press(tree, "Open channels"), DesktopMessage(desktop::SelectTab{desktop::Tab::Channels}));
    EXPECT_EQ(press(tree, "Rotate token"), DesktopMessage(desktop::RotateGatewayToken{}));
    // A missing input is reported as null. This field appears once gateway_advanced is set below.
    EXPECT_EQ(ui::testing::find_input(tree, "https://gateway.example.com/v1"), nullptr);

    g.auth_mode = "token";
    // With no diagnostics the heading goes too, rather than standing over an empty list.
    g.diagnostics.clear();
    g.health = desktop::GatewayHealth::NeedsAttention;
    g.trusted_proxies = {"10.0.0.1", "10.0.0.2"};
    // One enabled send_only binding and one disabled partial binding give 1 enabled and 1 ready.
    // The partial one is still counted by its status, but it does not raise the number that need
    // setup.
    s.context.channel_bindings.resize(2);
    s.context.channel_bindings[0].enabled = true;
    s.context.channel_bindings[0].status = "send_only";
    s.context.channel_bindings[1].status = "partial";
    // Rebuilding also drops the Tailscale draft from the first half, so the advanced flag is set
    // on the new app.
    app = test_support::app_of(s);
    app.drafts.gateway_advanced = true;
    tree = gateway(app);
    EXPECT_TRUE(has_text(tree, "Token ready"));
    EXPECT_TRUE(has_text(tree, "1 enabled · 1 ready · 0 need setup"));
    EXPECT_TRUE(has_text(tree, "1 send-only · 1 partial"));
    EXPECT_TRUE(has_text(tree, "Verify local flow first."));
    EXPECT_TRUE(has_text(tree, "10.0.0.1, 10.0.0.2"));
    EXPECT_FALSE(has_text(tree, "Diagnostics"));
    EXPECT_EQ(ui::testing::type_into(tree, "https://gateway.example.com/v1", "https://gw"),
              DesktopMessage(desktop::UpdateGatewayCustomUrl{"https://gw"}));
}

TEST(MachineOverview, BridgeGatewayAndFilesAsStored) {
    DesktopSnapshot s = security_snapshot();
    s.context.local_bridge.enabled = true;
    // Blank text is not a URL, so the enabled bridge reads "Local only" instead of waiting for a
    // redeem.
    s.context.local_bridge.control_plane_url = "   ";
    s.context.security.machine_preset = "balanced";
    s.context.security.auth_provider_count = 3;
    // The provider line takes both of its numbers from the runtime part, giving "1 / 4"; the count
    // of 3 set on the security state plays no part in it.
    s.runtime.auth_ready_provider_count = 1;
    s.runtime.total_provider_count = 4;
    DesktopApp app = test_support::app_of(s);
    Element tree = machine(app);
    EXPECT_TRUE(has_text(tree, "Machine · balanced"));
    EXPECT_TRUE(has_text(tree, "Bridge · Local ready"));
    EXPECT_TRUE(has_text(tree, "Local ready · Local only · process idle"));
    EXPECT_TRUE(has_text(tree, "No remote scopes granted yet"));
    EXPECT_TRUE(has_text(tree, "1 / 4 providers ready"));
    EXPECT_TRUE(has_text(tree, "2"));
    EXPECT_TRUE(has_text(tree, "Keep this for local-only direct use."));
    // The part before the separator is empty because this test sets no auth mode, so the text
    // starts with the separator itself.
    EXPECT_TRUE(has_text(tree, " · Not generated"));
    EXPECT_EQ(press(tree, "Open auth"), DesktopMessage(desktop::OpenPath{"/home/me/.kivo/agent/auth.json"}));
    EXPECT_EQ(press(tree, "Copy gateway"), DesktopMessage(desktop::CopyGatewayConfig{}));

    // A device id moves the enabled bridge from local ready to linked, and the stored scopes
    // replace the sentence shown when none are granted.
    s.context.local_bridge.device_id = "device-1";
    s.context.local_bridge.allowed_scopes = {"systems_read", "artifact_sync"};
    app = test_support::app_of(s);
    app.drafts.language_draft = "zh";
    tree = machine(app);
    EXPECT_TRUE(has_text(tree, "Bridge · 已配对"));
    EXPECT_TRUE(has_text(tree, "已配对 · 已完成配对 · 进程未运行"));
    EXPECT_TRUE(has_text(tree, "systems_read · artifact_sync"));
    // This line reads the same in both languages, unlike the bridge status above it.
    EXPECT_TRUE(has_text(tree, "1 / 4 providers ready"));
    EXPECT_TRUE(has_text(tree, "无"));
}

}  // namespace security_sections_test
