/*
 * Moves camelCase settings keys to their snake_case names in place, driven by two constant tables.
 * fold_settings_document walks the top-level table, then the nested one, then the bindings; apply
 * turns a table row into a call of fold_key_aliases, which does the moving. The order counts:
 * nested rows look for their object by its snake_case key, so in
 * {"branchSummary":{"reserveTokens":5}} the outer key must be folded before reserveTokens can be
 * reached.
 */
#include "config/key_folding.hpp"

#include <optional>
#include <string>

namespace config {

namespace {

struct Fold {
    std::string_view key;
    std::string_view first;
    // Tried after `first`; left unset where a setting has a single alias.
    std::string_view second = {};
};

constexpr Fold kTopLevel[] = {
    {"hide_thinking_block", "hideThinkingBlock"},
    {"show_hardware_cursor", "showHardwareCursor"},
    {"default_provider", "defaultProvider"},
    {"default_model", "defaultModel"},
    {"default_thinking_level", "defaultThinkingLevel"},
    {"enabled_models", "enabledModels"},
    {"steering_mode", "steeringMode", "queueMode"},
    {"follow_up_mode", "followUpMode"},
    {"check_for_updates", "checkForUpdates"},
    {"desktop_language", "desktopLanguage"},
    {"quiet_startup", "quietStartup"},
    {"collapse_changelog", "collapseChangelog"},
    {"last_changelog_version", "lastChangelogVersion"},
    {"double_escape_action", "doubleEscapeAction"},
    {"editor_padding_x", "editorPaddingX"},
    {"autocomplete_max_visible", "autocompleteMaxVisible"},
    {"session_picker_input", "sessionPickerInput"},
    {"session_store", "sessionStore", "sessionBackend"},
    {"session_durability", "sessionDurability"},
    {"branch_summary", "branchSummary"},
    {"shell_path", "shellPath"},
    {"shell_command_prefix", "shellCommandPrefix"},
    {"gh_path", "ghPath"},
    {"thinking_budgets", "thinkingBudgets"},
    {"enable_skill_commands", "enableSkillCommands"},
    {"extension_policy", "extensionPolicy"},
    {"repair_policy", "repairPolicy"},
    {"extension_risk", "extensionRisk"},
    {"active_system_id", "activeSystemId"},
    {"agent_profiles", "agentProfiles"},
    {"starter_agent", "starterAgent"},
    {"active_agent_profile", "activeAgentProfile"},
};

struct NestedFold {
    std::string_view object;
    Fold fold;
};

// The object name is part of the row because one key can sit in several objects, as reserve_tokens
// does in compaction and branch_summary. It must be the snake_case form, since the camelCase one
// is gone by the time these rows run.
constexpr NestedFold kNested[] = {
    {"compaction", {"reserve_tokens", "reserveTokens"}},
    {"compaction", {"keep_recent_tokens", "keepRecentTokens"}},
    {"branch_summary", {"reserve_tokens", "reserveTokens"}},
    {"retry", {"max_retries", "maxRetries"}},
    {"retry", {"base_delay_ms", "baseDelayMs"}},
    {"retry", {"max_delay_ms", "maxDelayMs"}},
    {"images", {"auto_resize", "autoResize"}},
    {"images", {"block_images", "blockImages"}},
    {"markdown", {"code_block_indent", "codeBlockIndent"}},
    {"terminal", {"show_images", "showImages"}},
    {"terminal", {"clear_on_shrink", "clearOnShrink"}},
    {"extension_policy", {"default_permissive", "defaultPermissive"}},
    {"extension_policy", {"allow_dangerous", "allowDangerous"}},
    {"extension_risk", {"window_size", "windowSize"}},
    {"extension_risk", {"ledger_limit", "ledgerLimit"}},
    {"extension_risk", {"decision_timeout_ms", "decisionTimeoutMs"}},
    {"extension_risk", {"fail_closed", "failClosed"}},
    {"onboarding", {"chosen_provider", "chosenProvider"}},
    {"onboarding", {"chosen_model", "chosenModel"}},
    {"onboarding", {"chosen_agent_profile", "chosenAgentProfile"}},
};

void apply(nlohmann::json& object, const Fold& f) {
    // An unset `second` is not passed on, as it would be searched for as a key with empty text.
    if (f.second.empty()) fold_key_aliases(object, f.key, {f.first});
    else fold_key_aliases(object, f.key, {f.first, f.second});
}

}  // namespace

void fold_key_aliases(nlohmann::json& object, std::string_view key, std::initializer_list<std::string_view> aliases) {
    if (!object.is_object()) return;
    // Unset means no alias was met yet, which a plain json could not tell from an alias holding
    // null. With "steeringMode":null and "queueMode":"x", the null is kept and steering_mode
    // becomes null.
    std::optional<nlohmann::json> kept;
    for (auto alias : aliases) {
        auto it = object.find(std::string(alias));
        if (it == object.end()) continue;
        if (!kept) kept = std::move(*it);
        // Runs for losing aliases too, and only after the kept value has been moved out.
        object.erase(it);
    }
    // When both spellings hold an object, the alias's object is dropped whole, not merged.
    if (kept && !object.contains(std::string(key))) object[std::string(key)] = std::move(*kept);
}

void fold_settings_document(nlohmann::json& document) {
    if (!document.is_object()) return;
    for (const auto& f : kTopLevel) apply(document, f);
    for (const auto& n : kNested) {
        auto it = document.find(std::string(n.object));
        if (it != document.end() && it->is_object()) apply(*it, n.fold);
    }
    auto bindings = document.find("bindings");
    // Bindings come last, so returning here skips no other folding.
    if (bindings == document.end() || !bindings->is_array()) return;
    for (auto& element : *bindings) {
        if (!element.is_object()) continue;
        fold_key_aliases(element, "platform", {"kind"});
        fold_key_aliases(element, "agent_profile", {"agentProfile"});
    }
}

}  // namespace config
