/*
 * Tests saving, creating and resetting agent profile overrides in the global settings file. A save
 * compares the trimmed drafts with the base values of the selected profile and stores only what
 * differs, so an override that equals its base disappears. Creating turns the typed id into a
 * slug, checks the input in a fixed order and writes a new entry. The last test covers the patch
 * that carries these changes, in which null stands for deleting a key. Refused or failed calls
 * must leave the file as it was.
 */
#include "desktop/settings/agent_profiles.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

TEST(SlugifyAgentId, FollowsTheSlugRule) {
    struct Row {
        std::string_view typed;
        std::string_view slug;
    };
    // Letters become lower case, and runs of spaces, underscores and hyphens become one hyphen,
    // with none left at the ends. Other characters vanish without leaving a hyphen: a!b gives ab,
    // and in a-!-b the two hyphens then meet and merge. Letters outside ASCII vanish too, so
    // Ünïcode x gives ncode-x and a purely Chinese name gives an empty slug.
    for (const auto& row : {Row{"  Research Lead  ", "research-lead"}, Row{"QA__Bot / Ops 2", "qa-bot-ops-2"},
                            Row{"a-!-b", "a-b"}, Row{"--Ops--", "ops"}, Row{"研究员", ""}, Row{"!!!", ""},
                            Row{"a!b", "ab"}, Row{"a - b", "a-b"}, Row{"Ünïcode x", "ncode-x"}})
        EXPECT_EQ(slugify_agent_id(row.typed), row.slug) << row.typed;
}

// Builds a profile whose base values follow from its id. The base fields are what a save compares
// the drafts with, so they must stay in step with base_drafts below.
AgentProfileSummary builtin(std::string id, std::vector<std::string> skills = {}) {
    AgentProfileSummary p;
    p.id = id;
    p.display_name = id + " name";
    p.base_display_name = id + " name";
    p.base_description = id + " does things";
    p.base_mode_id = "follow_main";
    p.builtin_skills = std::move(skills);
    p.base_prompts = {"plan"};
    p.is_builtin = true;
    return p;
}

class AgentProfiles : public settings_test::SettingsFixture {
protected:
    // One profile with base skills and one without, so that an empty skills draft is a change for
    // main but no change for reviewer.
    std::vector<AgentProfileSummary> profiles = {builtin("main", {"search", "edit"}), builtin("reviewer")};

    // Drafts that equal the base values after trimming and splitting, though not letter for
    // letter: the name is padded and the skills are one string. Tests change single fields from
    // here, and just those fields should reach the file.
    AgentEditorDrafts base_drafts(const std::string& id) const {
        AgentEditorDrafts d;
        d.agent_profile_id = id;
        d.agent_display_name = " " + id + " name ";
        d.agent_description = id + " does things";
        d.agent_mode = "follow_main";
        d.agent_skills = id == "main" ? "search; edit" : "";
        d.agent_prompts = "plan";
        return d;
    }
    // Reads the file again on each call, so assertions see what was written and not a cached
    // value.
    nlohmann::json stored() const { return json_of(global_file()); }
};

TEST_F(AgentProfiles, SavingBaseValuesRemovesTheEntryAndBothMapKeys) {
    // The entry sits under the camelCase key, while the other tests seed agent_profiles. Saving
    // base values must leave neither of the two behind.
    seed(global_file(), R"({"agentProfiles": {"main": {"display_name": "Boss"}}, "other": 1})");
    const auto outcome = save_agent_profile(paths, profiles, base_drafts("main"));
    EXPECT_EQ(outcome, SaveOutcome::ok(fmt::format("Saved profile override for main in {}", global_file().string())));
    EXPECT_EQ(stored(), (nlohmann::json{{"other", 1}}));
}

TEST_F(AgentProfiles, OnlyDifferencesAreStoredAndKeysThatLeftAreDeleted) {
    // Main starts with four stored keys, none of which may survive, and reviewer is the bystander
    // whose entry must come through untouched.
    seed(global_file(), R"({"agent_profiles": {"main": {"mode": "override", "provider": "openai", "model": "gpt-5",
                                                        "description": "old"},
                                               "reviewer": {"display_name": "R2"}}})");
    auto drafts = base_drafts("main");
    drafts.agent_mode = "follow_main";  // back to the base mode: provider and model go
    drafts.agent_provider = "openai";
    drafts.agent_model = "gpt-5";
    // Newline, comma and semicolon all separate items. The comma followed by a newline encloses an
    // empty item, which is dropped, leaving search, edit and review.
    drafts.agent_skills = "search\nedit,\nreview";
    ASSERT_TRUE(save_agent_profile(paths, profiles, drafts).is_ok());
    EXPECT_EQ(stored(), (nlohmann::json{{"agent_profiles",
                                         {{"main", {{"skills", {"search", "edit", "review"}}}},
                                          {"reviewer", {{"display_name", "R2"}}}}}}));
}

TEST_F(AgentProfiles, OverrideModeStoresOnlyANonEmptyProviderAndModel) {
    auto drafts = base_drafts("reviewer");
    // Saving accepts an override with a model and no provider and simply leaves the provider key
    // out. Creating a profile with the same gap is refused, as a later test shows.
    drafts.agent_mode = "override";
    drafts.agent_model = " claude-x ";
    // Only separators and blanks, so the list is empty. That equals the base list of reviewer and
    // no skills key is written.
    drafts.agent_skills = " ;, ";
    // Here the base list is plan, so the empty list is a difference and is stored as an empty
    // array.
    drafts.agent_prompts = "";
    ASSERT_TRUE(save_agent_profile(paths, profiles, drafts).is_ok());
    EXPECT_EQ(stored()["agent_profiles"]["reviewer"],
              (nlohmann::json{{"mode", "override"}, {"model", "claude-x"}, {"prompts", nlohmann::json::array()}}));

    drafts = base_drafts("main");
    drafts.agent_skills = "";  // differs from the base list: an empty array is stored
    ASSERT_TRUE(save_agent_profile(paths, profiles, drafts).is_ok());
    EXPECT_EQ(stored()["agent_profiles"]["main"], (nlohmann::json{{"skills", nlohmann::json::array()}}));
}

TEST_F(AgentProfiles, CreateValidatesInOrderAndWritesTheWholeObject) {
    // This profile exists in the file but not in the profiles list, so the duplicate check has to
    // look at the stored entries as well.
    seed(global_file(), R"({"agent_profiles": {"ops-bot": {"display_name": "Ops"}}})");
    auto drafts = base_drafts("main");
    struct Row {
        std::string id, name, mode, provider, model;
        std::string expected;
    };
    // Some rows break two rules to fix the order of the checks. Main also has an empty name, yet
    // the existing id is reported, and it is reported as the slug main. Writer with a blank name
    // shows that the name comes next, and provider and model are checked after it.
    const std::vector<Row> refused = {
        {"!!!", "X", "follow_main", "", "", "Custom agent id cannot be empty"},
        {"Main", "", "follow_main", "", "", "Agent profile main already exists"},
        {"Ops Bot", "X", "follow_main", "", "", "Agent profile ops-bot already exists"},
        {"Writer", "  ", "follow_main", "", "", "Custom agent display name cannot be empty"},
        {"Writer", "W", "override", "", "gpt-5", "Override agents require both provider and model"},
        {"Writer", "W", "override", "openai", " ", "Override agents require both provider and model"},
    };
    for (const auto& row : refused) {
        drafts.custom_agent_id = row.id;
        drafts.agent_display_name = row.name;
        drafts.agent_mode = row.mode;
        drafts.agent_provider = row.provider;
        drafts.agent_model = row.model;
        const auto created = create_agent_profile(paths, profiles, drafts);
        ASSERT_FALSE(created.has_value()) << row.id;
        EXPECT_EQ(created.error(), row.expected);
    }
    // Typed values are cleaned before storing: this id becomes night-writer and the name below
    // becomes Night. The selected profile is still main, but the new entry goes under the slug.
    drafts.custom_agent_id = " Night Writer ";
    drafts.agent_display_name = " Night ";
    drafts.agent_description = "";
    drafts.agent_mode = "override";
    drafts.agent_provider = "anthropic";
    drafts.agent_model = "claude";
    // Empty skills are left out of the new entry, whereas the empty description above is stored as
    // an empty string.
    drafts.agent_skills = "";
    drafts.agent_prompts = "draft; polish";
    const auto created = create_agent_profile(paths, profiles, drafts);
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_EQ(created->id, "night-writer");
    EXPECT_EQ(created->text, fmt::format("Created custom profile night-writer in {}", global_file().string()));
    EXPECT_EQ(stored()["agent_profiles"]["night-writer"], (nlohmann::json{{"description", ""},
                                                                          {"display_name", "Night"},
                                                                          {"mode", "override"},
                                                                          {"model", "claude"},
                                                                          {"prompts", {"draft", "polish"}},
                                                                          {"provider", "anthropic"}}));
    EXPECT_EQ(stored()["agent_profiles"]["ops-bot"], (nlohmann::json{{"display_name", "Ops"}}));
}

TEST_F(AgentProfiles, ResetRemovesTheEntryAndSucceedsWithoutOne) {
    seed(global_file(), R"({"agent_profiles": {"main": {"display_name": "Boss"}, "reviewer": {"mode": "x"}}})");
    EXPECT_EQ(reset_agent_profile(paths, profiles, "main"),
              SaveOutcome::ok(fmt::format("Reset profile override for main in {}", global_file().string())));
    EXPECT_EQ(stored(), (nlohmann::json{{"agent_profiles", {{"reviewer", {{"mode", "x"}}}}}}));
    // The second reset finds no entry for main and still succeeds, leaving the file's content the
    // same.
    EXPECT_TRUE(reset_agent_profile(paths, profiles, "main").is_ok());
    EXPECT_EQ(stored(), (nlohmann::json{{"agent_profiles", {{"reviewer", {{"mode", "x"}}}}}}));
}

TEST_F(AgentProfiles, AMissingSelectionAndAnUnreadableFileWriteNothing) {
    // The id is looked up in the profiles list before anything is written, so an unknown one does
    // not even create the file.
    EXPECT_EQ(save_agent_profile(paths, profiles, base_drafts("ghost")),
              SaveOutcome::err("Selected agent profile is missing"));
    EXPECT_EQ(reset_agent_profile(paths, profiles, "ghost"), SaveOutcome::err("Selected agent profile is missing"));
    EXPECT_FALSE(std::filesystem::exists(global_file()));

    // The object is never closed, so parsing fails. Save, reset and create must each report this
    // with their own prefix, and the text is compared at the end to show that none of them rewrote
    // the file.
    seed(global_file(), "{\"agent_profiles\": {\"main\": 1},");
    const auto saved = save_agent_profile(paths, profiles, base_drafts("main"));
    EXPECT_TRUE(saved.text.starts_with("Failed to save agent profile: JSON error: ")) << saved.text;
    const auto reset = reset_agent_profile(paths, profiles, "main");
    EXPECT_TRUE(reset.text.starts_with("Failed to reset agent profile: ")) << reset.text;
    auto drafts = base_drafts("main");
    drafts.custom_agent_id = "fresh";
    const auto created = create_agent_profile(paths, profiles, drafts);
    ASSERT_FALSE(created.has_value());
    EXPECT_TRUE(created.error().starts_with("Failed to create agent profile: ")) << created.error();
    EXPECT_EQ(text_of(global_file()), "{\"agent_profiles\": {\"main\": 1},");
}

TEST(AgentProfilesPatch, NullsIdsAndKeysThatLeftTheMap) {
    // Three cases in one map: a loses its key y, b leaves altogether, and c changes from a number
    // to an object. The patch nulls y and b, and carries c whole.
    const auto stored = nlohmann::json::parse(R"({"a": {"x": 1, "y": 2}, "b": {"x": 1}, "c": 5})");
    const auto updated = nlohmann::json::parse(R"({"a": {"x": 3}, "c": {"z": 1}})");
    EXPECT_EQ(agent_profiles_patch(stored, updated), nlohmann::json::parse(R"({"agentProfiles": null,
                                       "agent_profiles": {"a": {"x": 3, "y": null}, "b": null, "c": {"z": 1}}})"));
    // With no profiles left the whole map is nulled instead of each id, so no empty object stays
    // in the file.
    EXPECT_EQ(agent_profiles_patch(stored, nlohmann::json::object()),
              nlohmann::json::parse(R"({"agentProfiles": null, "agent_profiles": null})"));
}

}  // namespace
}  // namespace desktop::settings
