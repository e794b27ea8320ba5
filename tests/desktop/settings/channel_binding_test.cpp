/*
 * Tests saving one edited channel binding. The save rewrites the whole bindings array of the
 * project settings file from the list it is given, in that order, and takes the selected binding's
 * enabled flag, agent profile and config from the drafts. Other top-level keys stay, and a missing
 * selection or an unreadable file leaves the disk as it was.
 */
#include "desktop/settings/channel_binding.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

// Agent profile main is fixed here, so a different value in a saved entry must come from the
// drafts.
ChannelBindingSummary binding(std::string id, std::string platform, bool enabled,
                              std::unordered_map<std::string, ChannelFieldValue> config = {}) {
    ChannelBindingSummary b;
    b.id = std::move(id);
    b.platform = std::move(platform);
    b.enabled = enabled;
    b.agent_profile = "main";
    b.config = std::move(config);
    return b;
}

class ChannelBinding : public settings_test::SettingsFixture {
protected:
    // The tests address saved entries by position: index 2 is feishu-push, 3 is qq and 4 is
    // custom. Inserting an entry shifts them.
    std::vector<ChannelBindingSummary> bindings = {
        binding("telegram", "telegram", true, {{"bot_token", ChannelFieldValue(std::string("t-1"))}}),
        binding("feishu-chat", "feishu", false),
        binding("feishu-push", "feishu_push", false, {{"webhook", ChannelFieldValue(std::string(""))}}),
        binding("qq", "qq", false),
        binding("custom", "custom", true, {{"secure", ChannelFieldValue(false)}}),
    };
};

TEST_F(ChannelBinding, WritesEveryListedBindingInOrderWithTheEditedOneFromTheDrafts) {
    // The stored binding gone is not in the list, so the save drops it: the array is replaced, not
    // merged. The skills key shows that the rest of the file is kept.
    seed(project_file(), R"({"bindings": [{"id": "gone", "platform": "x"}], "skills": ["kept"]})");
    ChannelEditorDrafts drafts;
    drafts.channel_binding_id = "feishu-push";
    drafts.channel_enabled = true;
    drafts.channel_agent_profile = "ops";
    // Field values are stored as typed, without trimming and with empty strings kept, unlike the
    // trimmed drafts of the bridge and agent settings.
    drafts.channel_field_values = {{"webhook", ChannelFieldValue(std::string("  https://hook  "))},
                                   {"at_all", ChannelFieldValue(true)},
                                   {"secret", ChannelFieldValue(std::string(""))}};

    const auto outcome = save_channel_binding(paths, bindings, drafts);

    EXPECT_EQ(outcome,
              SaveOutcome::ok(fmt::format("Saved channel binding feishu-push in {}", project_file().string())));
    const auto saved = json_of(project_file());
    EXPECT_EQ(saved["skills"], nlohmann::json::array({"kept"}));
    ASSERT_EQ(saved["bindings"].size(), 5u);
    EXPECT_EQ(saved["bindings"][0], (nlohmann::json{{"id", "telegram"},
                                                    {"platform", "telegram"},
                                                    {"enabled", true},
                                                    {"agentProfile", "main"},
                                                    {"config", {{"bot_token", "t-1"}}}}));
    // Id and platform come from the listed binding, while the enabled flag and ops come from the
    // drafts and replace false and main.
    EXPECT_EQ(saved["bindings"][2],
              (nlohmann::json{{"id", "feishu-push"},
                              {"platform", "feishu_push"},
                              {"enabled", true},
                              {"agentProfile", "ops"},
                              {"config", {{"at_all", true}, {"secret", ""}, {"webhook", "  https://hook  "}}}}));
    // A binding without fields gets an empty object, not null or a missing key.
    EXPECT_EQ(saved["bindings"][3]["config"], nlohmann::json::object());
    EXPECT_EQ(saved["bindings"][4]["config"], (nlohmann::json{{"secure", false}}));
    EXPECT_FALSE(std::filesystem::exists(global_file()));
}

TEST_F(ChannelBinding, CreatesTheProjectFileWithItsFolder) {
    ChannelEditorDrafts drafts;
    // Just the id is set, so the remaining draft fields keep their defaults and qq is saved as not
    // enabled. The new file holds the bindings key alone.
    drafts.channel_binding_id = "qq";
    ASSERT_TRUE(save_channel_binding(paths, bindings, drafts).is_ok());
    const auto saved = json_of(project_file());
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved["bindings"][3]["enabled"], false);
}

TEST_F(ChannelBinding, NoSelectionWritesNothingAndAWriterFailureKeepsTheFile) {
    ChannelEditorDrafts drafts;
    // The drafts name no binding yet, and this is refused before a file is created.
    EXPECT_EQ(save_channel_binding(paths, bindings, drafts), SaveOutcome::err("Selected channel binding is missing"));
    EXPECT_FALSE(std::filesystem::exists(project_file()));

    // Now the selection is valid, so the failure comes from reading the file, and its broken text
    // must still be there afterwards.
    seed(project_file(), "{broken");
    drafts.channel_binding_id = "qq";
    const auto outcome = save_channel_binding(paths, bindings, drafts);
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with("Failed to save channel binding: JSON error: ")) << outcome.text;
    EXPECT_EQ(text_of(project_file()), "{broken");
}

}  // namespace
}  // namespace desktop::settings
