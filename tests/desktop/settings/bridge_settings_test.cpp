/*
 * Tests saving the local bridge settings into the project settings file. The drafts are plain
 * text: the port is parsed first, then the URL is checked, and only valid input is merged into the
 * stored bridge object. Quick actions change the drafts first and then go through the same save,
 * so a refused save leaves the drafts and the file in different states.
 */
#include "desktop/settings/bridge_settings.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

TEST(BridgePort, AcceptsDecimalsUpTo65535WithAnOptionalPlus) {
    // Blank input is not an error but selects the default port, while a typed 0 is kept as 0.
    EXPECT_EQ(parse_bridge_port(""), 43115);
    EXPECT_EQ(parse_bridge_port("   "), 43115);
    EXPECT_EQ(parse_bridge_port("0"), 0);
    EXPECT_EQ(parse_bridge_port("+8080"), 8080);
    // Outer spaces are trimmed and leading zeros ignored, so this is decimal 80.
    EXPECT_EQ(parse_bridge_port(" 00080 "), 80);
    EXPECT_EQ(parse_bridge_port("65535"), 65535);
    // The refused values cover the first number above the range, signs without or before another
    // sign, and inner blanks. The last one does not fit in 64 bits and must be refused instead of
    // wrapping round to a valid port.
    for (const char* refused : {"65536", "-1", "80a", "8 080", "+", "++1", "99999999999999999999"})
        EXPECT_EQ(parse_bridge_port(refused), std::nullopt) << refused;
}

class BridgeSettings : public settings_test::SettingsFixture {};

TEST_F(BridgeSettings, MergesTheBridgeObjectAndKeepsKeysItDoesNotWrite) {
    seed(project_file(), R"({"bridge": {"device_id": "dev-1", "allowed_scopes": ["chat"],
                                        "control_plane_url": "https://old", "port": 1}, "other": true})");
    // The empty port draft replaces the stored 1 with the default, and the URL and label are
    // trimmed. The device id and scopes have no draft and must survive.
    const auto outcome =
        save_bridge_settings(paths, BridgeDrafts{true, "", " https://cp.example.com:8443/api ", " Desk "});
    EXPECT_EQ(outcome, SaveOutcome::ok(fmt::format("Saved local bridge settings in {}", project_file().string())));
    // Compared as text to fix the layout too: sorted keys, two spaces of indent and a final
    // newline.
    EXPECT_EQ(text_of(project_file()), R"({
  "bridge": {
    "allowed_scopes": [
      "chat"
    ],
    "control_plane_url": "https://cp.example.com:8443/api",
    "device_id": "dev-1",
    "device_label": "Desk",
    "enabled": true,
    "port": 43115
  },
  "other": true
}
)");
    EXPECT_FALSE(std::filesystem::exists(global_file()));
}

TEST_F(BridgeSettings, ClearingTheUrlAndLabelRemovesThem) {
    seed(project_file(), R"({"bridge": {"device_id": "d", "control_plane_url": "https://old", "device_label": "x"}})");
    // A blank URL or label deletes its key instead of storing an empty string.
    ASSERT_TRUE(save_bridge_settings(paths, BridgeDrafts{false, "0", "  ", ""}).is_ok());
    EXPECT_EQ(json_of(project_file())["bridge"], (nlohmann::json{{"device_id", "d"}, {"enabled", false}, {"port", 0}}));
}

TEST_F(BridgeSettings, ValidationTextsInTheirOrderAndNothingWritten) {
    struct Row {
        BridgeDrafts drafts;
        std::string expected_prefix;
    };
    // The first row has a bad port and a bad URL; only the port is reported, so it is checked
    // first.
    const std::vector<Row> rows = {
        {{true, "80a", "no url", ""}, "Bridge port must be a valid number between 0 and 65535"},
        {{true, "1", "ftp://files.example.com", ""}, "Control plane URL must use http or https"},
        {{true, "1", "not a url", ""}, "Control plane URL is invalid: "},
        // A browser's parser refuses http(s) without a host, so the host check never decides.
        {{true, "1", "http://", ""}, "Control plane URL is invalid: empty host"},
    };
    for (const auto& row : rows) {
        const auto outcome = save_bridge_settings(paths, row.drafts);
        ASSERT_TRUE(outcome.is_err()) << row.drafts.bridge_control_plane_url;
        EXPECT_TRUE(outcome.text.starts_with(row.expected_prefix)) << outcome.text;
    }
    EXPECT_FALSE(std::filesystem::exists(project_file()));
}

TEST_F(BridgeSettings, QuickActionsChangeTheDraftsEvenWhenTheSaveFails) {
    // Enabling fills a blank port in the drafts, but a port already typed is kept, as 9000 shows
    // below.
    BridgeDrafts drafts{false, " ", "", "label"};
    ASSERT_TRUE(apply_bridge_quick_action(paths, drafts, LocalBridgeQuickAction::EnableLoopback).is_ok());
    EXPECT_EQ(drafts, (BridgeDrafts{true, "43115", "", "label"}));
    EXPECT_EQ(json_of(project_file())["bridge"]["port"], 43115);

    drafts.bridge_port = "9000";
    ASSERT_TRUE(apply_bridge_quick_action(paths, drafts, LocalBridgeQuickAction::EnableLoopback).is_ok());
    EXPECT_EQ(json_of(project_file())["bridge"]["port"], 9000);

    // Disabling clears the flag in the drafts, then the save is refused for this URL, so the file
    // still says enabled.
    drafts.bridge_control_plane_url = "ftp://x";
    const auto outcome = apply_bridge_quick_action(paths, drafts, LocalBridgeQuickAction::Disable);
    EXPECT_EQ(outcome, SaveOutcome::err("Control plane URL must use http or https"));
    EXPECT_FALSE(drafts.bridge_enabled);
    EXPECT_EQ(json_of(project_file())["bridge"]["enabled"], true);
}

}  // namespace
}  // namespace desktop::settings
