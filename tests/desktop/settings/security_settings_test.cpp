/*
 * Saves security drafts into the global settings file, reads the JSON back and checks what was
 * written, kept or removed; later tests cover the printed gateway status and the presets that
 * merely change drafts in memory. A save combines three inputs: the saved state, the drafts and
 * whatever the file already holds. The fixture's token is not refreshed from the file, so a test
 * that needs the written token in its next call must copy it back first.
 */
#include "desktop/settings/security_settings.hpp"

#include <gtest/gtest.h>

#include <regex>

#include <fmt/format.h>

#include "desktop/settings/gateway_config.hpp"
#include "json/writer.hpp"
#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

class SecuritySettings : public settings_test::SettingsFixture {
protected:
    // Supplies what the drafts here don't set: the machine preset, the destructive exec policy and
    // the current token. It is rebuilt on each call, so a change to stored_token takes effect at
    // the next save.
    SecurityState saved() const {
        SecurityState state;
        state.machine_preset = "workstation";
        state.destructive_exec_policy = "confirm";
        state.gateway.auth_token = stored_token;
        return state;
    }
    // The profile and sandbox mode carry stray spaces on purpose: the save writes them unchanged,
    // whereas the directories are split at the newline into a list.
    static SecurityDrafts drafts(GatewayPreset preset, std::string url = "") {
        SecurityDrafts d;
        d.security_profile = " balanced ";
        d.sandbox_mode = "workspace_write ";
        d.scoped_directories = "/w/a\n/w/b";
        d.gateway_preset = preset;
        d.gateway_custom_url = std::move(url);
        return d;
    }
    nlohmann::json stored_gateway() const { return json_of(global_file())["desktopSecurity"]["gateway"]; }

    // Empty until a test sets it, which makes a save with an enabled gateway generate a token.
    std::optional<std::string> stored_token;
};

TEST_F(SecuritySettings, LocalOnlyWritesThePolicyAndTheGatewayWithANewToken) {
    // Seeds keys of two kinds: "extra", "keptKey" and the outer trustedProxies must survive the
    // save, while the gateway's own trustedProxies must be replaced by 127.0.0.1.
    seed(global_file(), R"({"desktopSecurity": {"trustedProxies": ["x"], "gateway": {"trustedProxies": ["0.0.0.0/0"],
                            "extra": 1}, "keptKey": true}})");
    const auto outcome = save_security_settings(paths, saved(), drafts(GatewayPreset::LocalOnly, "  "));
    EXPECT_EQ(outcome, SaveOutcome::ok(fmt::format("Saved security settings in {}", global_file().string())));
    auto doc = json_of(global_file());
    const std::string token = doc["desktopSecurity"]["gateway"]["auth"]["token"];
    // After the prefix come 12 + 1 + 3 + 1 + 15 = 32 hex digits, the shape of a version 4 UUID
    // without dashes: the 13th digit is the version, the 17th the variant.
    EXPECT_TRUE(std::regex_match(token, std::regex("kvg_[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << token;
    // The token differs on each run, so it is replaced by a fixed value before the whole document
    // is compared.
    doc["desktopSecurity"]["gateway"]["auth"]["token"] = "T";
    // Comparing the full text also proves absence: the blank URL draft left neither customUrl nor
    // gatewayURL behind.
    EXPECT_EQ(json::to_string(doc, json::Style::Pretty), R"({
  "desktopSecurity": {
    "browserAutomation": false,
    "conflictGuard": true,
    "destructiveExecPolicy": "confirm",
    "gateway": {
      "allowTailscale": false,
      "auth": {
        "mode": "token",
        "token": "T"
      },
      "bind": "loopback",
      "extra": 1,
      "preset": "local_only",
      "tailscaleMode": "serve",
      "trustedProxies": [
        "127.0.0.1"
      ]
    },
    "gatewayMode": "loopback",
    "keptKey": true,
    "machinePreset": "workstation",
    "sandboxMode": "workspace_write ",
    "scopedDirectories": [
      "/w/a",
      "/w/b"
    ],
    "trustedProxies": [
      "x"
    ]
  },
  "extensionPolicy": {
    "allowDangerous": false,
    "defaultPermissive": false,
    "profile": " balanced "
  }
})");
}

TEST_F(SecuritySettings, AStoredTokenIsKeptDisabledRemovesItAndTheNextSaveMakesANewOne) {
    stored_token = "kvg_stored";
    ASSERT_TRUE(save_security_settings(paths, saved(), drafts(GatewayPreset::Tailscale)).is_ok());
    EXPECT_EQ(stored_gateway()["auth"]["token"], "kvg_stored");
    EXPECT_EQ(stored_gateway()["allowTailscale"], true);

    ASSERT_TRUE(save_security_settings(paths, saved(), drafts(GatewayPreset::Disabled)).is_ok());
    // The whole object is compared, so the token key must be gone, not merely null.
    EXPECT_EQ(stored_gateway()["auth"], (nlohmann::json{{"mode", "none"}}));
    EXPECT_EQ(stored_gateway()["bind"], "direct");
    // The bind value is written twice, in the gateway object and as gatewayMode, and the two must
    // agree.
    EXPECT_EQ(json_of(global_file())["desktopSecurity"]["gatewayMode"], "direct");

    // A token of spaces counts as none. The Disabled save also removed the one in the file, so a
    // new token has to be generated.
    stored_token = "   ";
    ASSERT_TRUE(save_security_settings(paths, saved(), drafts(GatewayPreset::LocalOnly)).is_ok());
    EXPECT_TRUE(stored_gateway()["auth"]["token"].get<std::string>().starts_with("kvg_"));
}

TEST_F(SecuritySettings, CustomNeedsAnHttpUrlOtherPresetsKeepAnyUrl) {
    EXPECT_EQ(save_security_settings(paths, saved(), drafts(GatewayPreset::Custom, " ")),
              SaveOutcome::err("Custom gateway mode requires a gateway URL"));
    // This one parses as a URL but has the wrong scheme, the next doesn't parse at all; both give
    // the same message.
    EXPECT_EQ(save_security_settings(paths, saved(), drafts(GatewayPreset::Custom, "ftp://gw.example.com")),
              SaveOutcome::err("Custom gateway URL must be a valid http or https endpoint"));
    EXPECT_EQ(save_security_settings(paths, saved(), drafts(GatewayPreset::Custom, "gw example")),
              SaveOutcome::err("Custom gateway URL must be a valid http or https endpoint"));
    // The URL is checked before anything is written, so three refused saves haven't even created
    // the file.
    EXPECT_FALSE(std::filesystem::exists(global_file()));

    ASSERT_TRUE(
        save_security_settings(paths, saved(), drafts(GatewayPreset::LocalOnly, "ftp://gw.example.com")).is_ok());
    EXPECT_EQ(stored_gateway()["customUrl"], "ftp://gw.example.com");

    ASSERT_TRUE(
        save_security_settings(paths, saved(), drafts(GatewayPreset::Custom, "  https://gw.example.com ")).is_ok());
    // The trimmed URL is stored, both here and as gatewayURL beside the gateway object.
    EXPECT_EQ(stored_gateway()["customUrl"], "https://gw.example.com");
    EXPECT_EQ(json_of(global_file())["desktopSecurity"]["gatewayURL"], "https://gw.example.com");

    // A blank URL removes both copies left by the save before; otherwise an old endpoint would
    // linger in the file.
    ASSERT_TRUE(save_security_settings(paths, saved(), drafts(GatewayPreset::LocalOnly, "")).is_ok());
    EXPECT_FALSE(stored_gateway().contains("customUrl"));
    EXPECT_FALSE(json_of(global_file())["desktopSecurity"].contains("gatewayURL"));
}

TEST_F(SecuritySettings, ASnakeCaseExtensionPolicyIsPatchedTooSoTheAgentSeesTheChange) {
    seed(global_file(), R"({"extension_policy": {"profile": "permissive", "default_permissive": true,
                                                "allow_dangerous": true, "extra": "kept"}})");
    auto d = drafts(GatewayPreset::Disabled);
    d.security_profile = "safe";
    ASSERT_TRUE(save_security_settings(paths, saved(), d).is_ok());
    const auto doc = json_of(global_file());
    // The existing snake_case object is patched in place: its three policy keys change and "extra"
    // stays.
    EXPECT_EQ(doc["extension_policy"],
              (nlohmann::json{
                  {"profile", "safe"}, {"default_permissive", false}, {"allow_dangerous", false}, {"extra", "kept"}}));
    // The camelCase object is written as well, although the seed had none.
    EXPECT_EQ(doc["extensionPolicy"]["profile"], "safe");

    seed(global_file(), "{}");
    ASSERT_TRUE(save_security_settings(paths, saved(), d).is_ok());
    // Without a snake_case object in the file, none is created.
    EXPECT_FALSE(json_of(global_file()).contains("extension_policy"));
}

TEST_F(SecuritySettings, RotationMakesANewTokenEachTimeAndLeavesThePolicyAlone) {
    seed(global_file(), R"({"extensionPolicy": {"profile": "mine"}})");
    stored_token = "kvg_old";
    ASSERT_TRUE(rotate_gateway_token(paths, saved(), drafts(GatewayPreset::LocalOnly)).is_ok());
    const std::string first = stored_gateway()["auth"]["token"];
    // Hands the first token back as the saved one, so the second rotation starts from what the
    // file now holds.
    stored_token = first;
    const auto outcome = rotate_gateway_token(paths, saved(), drafts(GatewayPreset::LocalOnly));
    EXPECT_EQ(outcome, SaveOutcome::ok(fmt::format("Rotated gateway token in {}", global_file().string())));
    const std::string second = stored_gateway()["auth"]["token"];
    EXPECT_NE(first, "kvg_old");
    EXPECT_NE(first, second);
    EXPECT_EQ(json_of(global_file())["extensionPolicy"], (nlohmann::json{{"profile", "mine"}}));

    EXPECT_EQ(rotate_gateway_token(paths, saved(), drafts(GatewayPreset::Custom, "")),
              SaveOutcome::err("Custom gateway mode requires a gateway URL"));
    // The refused rotation left the file alone, so the second token is still there.
    EXPECT_EQ(stored_gateway()["auth"]["token"], second);

    ASSERT_TRUE(rotate_gateway_token(paths, saved(), drafts(GatewayPreset::Disabled)).is_ok());
    EXPECT_EQ(stored_gateway()["auth"]["mode"], "none");
    // Unlike a save with Disabled, which drops the token, a rotation writes one even though the
    // mode is "none".
    EXPECT_TRUE(stored_gateway()["auth"]["token"].is_string());
}

TEST_F(SecuritySettings, AFileThatIsNoObjectFailsWithTheWritersText) {
    seed(global_file(), "[]");
    const auto outcome = save_security_settings(paths, saved(), drafts(GatewayPreset::Disabled));
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with("Failed to save security settings: Configuration error:")) << outcome.text;
    const auto rotated = rotate_gateway_token(paths, saved(), drafts(GatewayPreset::Disabled));
    EXPECT_TRUE(rotated.text.starts_with("Failed to rotate gateway token: ")) << rotated.text;
    // Both failures must leave the file's text exactly as it was.
    EXPECT_EQ(text_of(global_file()), "[]");
}

TEST(GatewayStatusJson, PrintsTheStateInKeyOrderWithTheTokenMasked) {
    GatewayAccessState state;
    state.preset = GatewayPreset::Custom;
    state.bind = "loopback";
    state.auth_mode = "token";
    // Longer than twelve characters, so the mask shows the first four and last four: "kvg_…cdef".
    state.auth_token = "kvg_0123456789abcdef0123456789abcdef";
    state.allow_tailscale = false;
    state.tailscale_mode = "serve";
    state.trusted_proxies = {"127.0.0.1"};
    state.custom_url = "https://gw.example.com";
    state.effective_endpoint = "https://gw.example.com";
    state.health = GatewayHealth::NeedsAttention;
    state.diagnostics = {"Port closed"};
    const auto text = gateway_status_text(state);
    EXPECT_EQ(text, R"({
  "allowTailscale": false,
  "auth": {
    "mode": "token",
    "token": "kvg_…cdef"
  },
  "bind": "loopback",
  "customUrl": "https://gw.example.com",
  "diagnostics": [
    "Port closed"
  ],
  "effectiveEndpoint": "https://gw.example.com",
  "health": "needs attention",
  "preset": "custom",
  "tailscaleMode": "serve",
  "trustedProxies": [
    "127.0.0.1"
  ]
})");
    // Holds by itself, even if the expected text above is edited: no long run of the token may
    // appear.
    EXPECT_EQ(text.find("0123456789abcdef0123"), std::string::npos);

    state.custom_url = "   ";
    state.auth_token.reset();
    state.health = GatewayHealth::PolicyReady;
    const auto blank = gateway_status_json(state);
    // A blank URL and a missing token are printed as null; their keys stay in the output.
    EXPECT_TRUE(blank["customUrl"].is_null());
    EXPECT_TRUE(blank["auth"]["token"].is_null());
    EXPECT_EQ(blank["health"], "policy ready");
    EXPECT_EQ(mask_gateway_token("short"), "********");
    // One rule with the view's preview: hidden whole up to twelve characters.
    EXPECT_EQ(mask_gateway_token("0123456789ab"), "********");
    // Thirteen is the shortest length shown in part: four characters at each end, five hidden.
    EXPECT_EQ(mask_gateway_token("0123456789abc"), "0123…9abc");
}

TEST(SecurityPresets, FillTheDraftsAsTabled) {
    SecurityDrafts d;
    // These start with values the preset must overwrite, so a field it forgets makes the
    // comparison fail.
    d.allow_dangerous = true;
    d.gateway_custom_url = "https://x";
    d.gateway_advanced = true;
    apply_security_preset(d, SecurityPreset::Safe, "/work");
    // Filled by position: reordering the fields of SecurityDrafts would shift these values, and
    // swapped bools would still compile.
    SecurityDrafts safe{"safe",  "workspace_scoped",      false, false, false, true,
                        "/work", GatewayPreset::Disabled, false, ""};
    EXPECT_EQ(d, safe);
    // The same drafts are reused, so each preset must also undo what the previous one set.
    apply_security_preset(d, SecurityPreset::Balanced, "/work");
    SecurityDrafts balanced{"balanced", "workspace_write",        false, false, false, true,
                            "/work",    GatewayPreset::LocalOnly, false, ""};
    EXPECT_EQ(d, balanced);
    apply_security_preset(d, SecurityPreset::Permissive, "/work");
    // The directory list is empty here although "/work" is passed in: full access has no scope.
    SecurityDrafts permissive{
        "permissive", "full_access", true, true, true, false, "", GatewayPreset::Tailscale, false, ""};
    EXPECT_EQ(d, permissive);
}

TEST(GatewayPresets, CustomOnlyOpensTheEditorAndClosingWithoutUrlFallsBack) {
    SecurityDrafts d;
    d.gateway_custom_url = "https://kept";
    // Returns false for Custom and keeps the typed URL; a ready-made preset returns true, closes
    // the editor and clears the URL.
    EXPECT_FALSE(apply_gateway_preset(d, GatewayPreset::Custom));
    EXPECT_TRUE(d.gateway_advanced);
    EXPECT_EQ(d.gateway_custom_url, "https://kept");
    EXPECT_TRUE(apply_gateway_preset(d, GatewayPreset::LocalOnly));
    EXPECT_FALSE(d.gateway_advanced);
    EXPECT_EQ(d.gateway_custom_url, "");

    // Opening the editor selects Custom. Closing it again with the URL still empty falls back to
    // LocalOnly, since Custom can't be saved without one.
    toggle_gateway_advanced(d);
    EXPECT_EQ(d.gateway_preset, GatewayPreset::Custom);
    toggle_gateway_advanced(d);
    EXPECT_EQ(d.gateway_preset, GatewayPreset::LocalOnly);
    toggle_gateway_advanced(d);
    // With a URL typed before closing, Custom stays selected.
    d.gateway_custom_url = "https://typed";
    toggle_gateway_advanced(d);
    EXPECT_EQ(d.gateway_preset, GatewayPreset::Custom);
}

}  // namespace
}  // namespace desktop::settings
