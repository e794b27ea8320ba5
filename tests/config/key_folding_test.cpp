/*
 * Checks the step that renames the second forms of settings keys to snake_case in a JSON tree,
 * before a reader sees it. fold_key_aliases applies the rule to one key of one object, and
 * fold_settings_document applies it to a whole document, including some nested objects and the
 * items of bindings. Both change the tree in place. Expected results are compared as trees, so
 * spacing and the order of keys in the texts do not matter.
 */
#include "config/key_folding.hpp"

#include <gtest/gtest.h>

#include "config/json_tree.hpp"
#include "json/tree.hpp"

namespace {

using config_test::tree;

// Works on its own tree and returns it after folding, so each table entry starts from a fresh
// document.
nlohmann::json folded(std::string_view text) {
    auto doc = tree(text);
    config::fold_settings_document(doc);
    return doc;
}

TEST(KeyFolding, FoldOneKeyRules) {
    struct Case {
        const char* name;
        const char* input;
        const char* output;
    };
    // If the target key is present it keeps its value, even null; otherwise the first alias found
    // gives its value. The aliases are removed in both cases, so queueMode is gone from the first
    // result although its value was not used. With neither present, no key is added.
    const Case cases[] = {
        {"first alias moves to the key", R"({"steeringMode":"a","queueMode":"b"})", R"({"steering_mode":"a"})"},
        {"second alias alone", R"({"queueMode":"b"})", R"({"steering_mode":"b"})"},
        {"key wins even when null", R"({"steering_mode":null,"steeringMode":"a","queueMode":"b"})",
         R"({"steering_mode":null})"},
        {"null alias value is moved too", R"({"steeringMode":null})", R"({"steering_mode":null})"},
        {"nothing to fold", R"({"other":1})", R"({"other":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = tree(c.input);
        // The order of this list is the priority: steeringMode is tried before queueMode.
        config::fold_key_aliases(doc, "steering_mode", {"steeringMode", "queueMode"});
        EXPECT_EQ(doc, tree(c.output));
    }
}

TEST(KeyFolding, DocumentTable) {
    struct Case {
        const char* name;
        const char* input;
        const char* output;
    };
    // The outer key is folded as well as the inner ones, so reserveTokens is reached even when its
    // parent is written branchSummary. A value of an unexpected type is left for the reader to
    // refuse: the 5 among the bindings stays, and an array under compaction does not stop retry
    // from being folded. Renaming a parent does not imply renaming its content: agentProfiles
    // becomes agent_profiles while displayName inside keeps its form. An array document is
    // returned as it was, even with a foldable object inside.
    const Case cases[] = {
        {"session backend", R"({"sessionBackend":"sqlite"})", R"({"session_store":"sqlite"})"},
        {"nested object found under its camelCase key",
         R"({"branchSummary":{"reserveTokens":5}})", R"({"branch_summary":{"reserve_tokens":5}})"},
        {"nested snake key wins", R"({"compaction":{"reserveTokens":1,"reserve_tokens":2,"keepRecentTokens":3}})",
         R"({"compaction":{"reserve_tokens":2,"keep_recent_tokens":3}})"},
        {"extension risk keys", R"({"extensionRisk":{"windowSize":1,"failClosed":true,"decisionTimeoutMs":9}})",
         R"({"extension_risk":{"window_size":1,"fail_closed":true,"decision_timeout_ms":9}})"},
        {"onboarding keys", R"({"onboarding":{"chosenProvider":"p","chosenModel":"m","chosenAgentProfile":"a"}})",
         R"({"onboarding":{"chosen_provider":"p","chosen_model":"m","chosen_agent_profile":"a"}})"},
        {"binding second forms", R"({"bindings":[{"kind":"qq","agentProfile":"x"},{"platform":"tg","kind":"qq"},5]})",
         R"({"bindings":[{"platform":"qq","agent_profile":"x"},{"platform":"tg"},5]})"},
        {"non-object nested value is skipped, later ones still folded",
         R"({"compaction":[1],"retry":{"maxRetries":2}})", R"({"compaction":[1],"retry":{"max_retries":2}})"},
        {"keys without second forms are untouched",
         R"({"agentProfiles":{"p":{"displayName":"x"}},"bridge":{"controlPlaneUrl":"u"},"thinkingBudgets":{"High":1}})",
         R"({"agent_profiles":{"p":{"displayName":"x"}},"bridge":{"controlPlaneUrl":"u"},"thinking_budgets":{"High":1}})"},
        {"systems and packages untouched", R"({"systems":[{"templateType":"x"}],"packages":[{"sourceX":1}]})",
         R"({"systems":[{"templateType":"x"}],"packages":[{"sourceX":1}]})"},
        {"desktop keys kept as unknown", R"({"desktopTheme":"dark","defaultApiBaseURL":"u"})",
         R"({"desktopTheme":"dark","defaultApiBaseURL":"u"})"},
        {"letter case differs: not an alias", R"({"SteeringMode":"a"})", R"({"SteeringMode":"a"})"},
        {"array document untouched", R"([{"steeringMode":"a"}])", R"([{"steeringMode":"a"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole trees are compared, so a leftover alias or a changed unrelated key fails the case
        // too.
        EXPECT_EQ(folded(c.input), tree(c.output));
    }
}

TEST(KeyFolding, EveryTopLevelCamelCaseFormFolds) {
    // Covers simple top-level renames, one camelCase form for each key. Nested keys and those with
    // several aliases are in the tables above. A new setting with a camelCase form needs a pair
    // here, or its folding goes untested.
    const std::pair<const char*, const char*> pairs[] = {
        {"hideThinkingBlock", "hide_thinking_block"},   {"showHardwareCursor", "show_hardware_cursor"},
        {"defaultProvider", "default_provider"},        {"defaultModel", "default_model"},
        {"defaultThinkingLevel", "default_thinking_level"}, {"enabledModels", "enabled_models"},
        {"followUpMode", "follow_up_mode"},             {"checkForUpdates", "check_for_updates"},
        {"desktopLanguage", "desktop_language"},        {"quietStartup", "quiet_startup"},
        {"collapseChangelog", "collapse_changelog"},    {"lastChangelogVersion", "last_changelog_version"},
        {"doubleEscapeAction", "double_escape_action"}, {"editorPaddingX", "editor_padding_x"},
        {"autocompleteMaxVisible", "autocomplete_max_visible"}, {"sessionPickerInput", "session_picker_input"},
        {"sessionStore", "session_store"},              {"sessionDurability", "session_durability"},
        {"shellPath", "shell_path"},                    {"shellCommandPrefix", "shell_command_prefix"},
        {"ghPath", "gh_path"},                          {"enableSkillCommands", "enable_skill_commands"},
        {"extensionPolicy", "extension_policy"},        {"repairPolicy", "repair_policy"},
        {"activeSystemId", "active_system_id"},         {"starterAgent", "starter_agent"},
        {"activeAgentProfile", "active_agent_profile"},
    };
    for (const auto& [camel, snake] : pairs) {
        // The library turns a list of pairs that start with a string into an object, so this is
        // {camel: 1} and not an array. The number serves for every key because folding moves
        // values without checking their type; shellPath gets 1 as well.
        nlohmann::json doc = {{camel, 1}};
        config::fold_settings_document(doc);
        // Equality with a one-key object shows both that the new key holds the value and that the
        // old one is gone.
        EXPECT_EQ(doc, (nlohmann::json{{snake, 1}})) << camel;
    }
}

}  // namespace
