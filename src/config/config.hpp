#pragma once

// The settings model of one settings.json: 47 optional settings, some nested records.
// It holds no defaults: an unset field means the file did not set it (or set null).
// There is no writer; settings files change only through settings patches.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/behaviour_settings.hpp"
#include "config/desktop_settings.hpp"
#include "json/record.hpp"
#include "error/error.hpp"
#include "workspace/system_profile.hpp"

namespace config {

struct Config {
    std::optional<std::string> theme;
    std::optional<bool> hide_thinking_block;
    std::optional<bool> show_hardware_cursor;
    std::optional<std::string> default_provider;
    std::optional<std::string> default_model;
    std::optional<std::string> default_thinking_level;
    std::optional<std::vector<std::string>> enabled_models;
    std::optional<std::string> steering_mode;
    std::optional<std::string> follow_up_mode;
    std::optional<bool> check_for_updates;
    std::optional<std::string> desktop_language;
    std::optional<bool> quiet_startup;
    std::optional<bool> collapse_changelog;
    std::optional<std::string> last_changelog_version;
    std::optional<std::string> double_escape_action;
    std::optional<std::uint32_t> editor_padding_x;
    std::optional<std::uint32_t> autocomplete_max_visible;
    std::optional<std::uint32_t> session_picker_input;
    std::optional<std::string> session_store;
    std::optional<std::string> session_durability;
    std::optional<CompactionSettings> compaction;
    std::optional<BranchSummarySettings> branch_summary;
    std::optional<RetrySettings> retry;
    std::optional<std::string> shell_path;
    std::optional<std::string> shell_command_prefix;
    std::optional<std::string> gh_path;
    std::optional<ImageSettings> images;
    std::optional<MarkdownSettings> markdown;
    std::optional<TerminalSettings> terminal;
    std::optional<ThinkingBudgets> thinking_budgets;
    std::optional<std::vector<PackageSource>> packages;
    std::optional<std::vector<std::string>> extensions;
    std::optional<std::vector<std::string>> skills;
    std::optional<std::vector<std::string>> prompts;
    std::optional<std::vector<std::string>> themes;
    std::optional<bool> enable_skill_commands;
    std::optional<ExtensionPolicyConfig> extension_policy;
    std::optional<RepairPolicyConfig> repair_policy;
    std::optional<ExtensionRiskConfig> extension_risk;
    std::optional<std::string> active_system_id;
    std::optional<std::vector<workspace::SystemProfile>> systems;
    std::optional<std::vector<BindingConfig>> bindings;
    std::optional<OnboardingConfig> onboarding;
    std::optional<std::map<std::string, AgentProfileConfig>> agent_profiles;
    std::optional<std::string> starter_agent;
    std::optional<std::string> active_agent_profile;
    std::optional<BridgeSettings> bridge;

    bool operator==(const Config&) const = default;

    // Reads one settings file. A path whose metadata cannot be obtained (a missing
    // file, an unreachable path), or a file empty or white space only, gives a Config
    // with every field unset. Failing to read a file that is there is Error::Io; a syntax error, a value breaking its rule (anywhere, nested records
    // included) or a document neither object nor array is Error::Config "Failed to
    // parse settings file {path}: {reader message}". The file is never written.
    static error::Result<Config> load(const std::filesystem::path& path);

    // The typed read of a document already folded (config::fold_settings_document):
    // an object by its snake_case keys (other keys ignored), an array by position (at
    // most 47 elements, nothing folded), else the type error naming "struct Config".
    static std::expected<Config, json::Error> from_json_value(const nlohmann::json& document);
};

}  // namespace config

template <>
struct json::Record<config::Config> {
    static constexpr std::string_view name = "Config";
    static constexpr auto fields = std::make_tuple(
        json::field("theme", &config::Config::theme).defaulted(),
        json::field("hide_thinking_block", &config::Config::hide_thinking_block).defaulted(),
        json::field("show_hardware_cursor", &config::Config::show_hardware_cursor).defaulted(),
        json::field("default_provider", &config::Config::default_provider).defaulted(),
        json::field("default_model", &config::Config::default_model).defaulted(),
        json::field("default_thinking_level", &config::Config::default_thinking_level).defaulted(),
        json::field("enabled_models", &config::Config::enabled_models).defaulted(),
        json::field("steering_mode", &config::Config::steering_mode).defaulted(),
        json::field("follow_up_mode", &config::Config::follow_up_mode).defaulted(),
        json::field("check_for_updates", &config::Config::check_for_updates).defaulted(),
        json::field("desktop_language", &config::Config::desktop_language).defaulted(),
        json::field("quiet_startup", &config::Config::quiet_startup).defaulted(),
        json::field("collapse_changelog", &config::Config::collapse_changelog).defaulted(),
        json::field("last_changelog_version", &config::Config::last_changelog_version).defaulted(),
        json::field("double_escape_action", &config::Config::double_escape_action).defaulted(),
        json::field("editor_padding_x", &config::Config::editor_padding_x).defaulted(),
        json::field("autocomplete_max_visible", &config::Config::autocomplete_max_visible).defaulted(),
        json::field("session_picker_input", &config::Config::session_picker_input).defaulted(),
        json::field("session_store", &config::Config::session_store).defaulted(),
        json::field("session_durability", &config::Config::session_durability).defaulted(),
        json::field("compaction", &config::Config::compaction).defaulted(),
        json::field("branch_summary", &config::Config::branch_summary).defaulted(),
        json::field("retry", &config::Config::retry).defaulted(),
        json::field("shell_path", &config::Config::shell_path).defaulted(),
        json::field("shell_command_prefix", &config::Config::shell_command_prefix).defaulted(),
        json::field("gh_path", &config::Config::gh_path).defaulted(),
        json::field("images", &config::Config::images).defaulted(),
        json::field("markdown", &config::Config::markdown).defaulted(),
        json::field("terminal", &config::Config::terminal).defaulted(),
        json::field("thinking_budgets", &config::Config::thinking_budgets).defaulted(),
        json::field("packages", &config::Config::packages).defaulted(),
        json::field("extensions", &config::Config::extensions).defaulted(),
        json::field("skills", &config::Config::skills).defaulted(),
        json::field("prompts", &config::Config::prompts).defaulted(),
        json::field("themes", &config::Config::themes).defaulted(),
        json::field("enable_skill_commands", &config::Config::enable_skill_commands).defaulted(),
        json::field("extension_policy", &config::Config::extension_policy).defaulted(),
        json::field("repair_policy", &config::Config::repair_policy).defaulted(),
        json::field("extension_risk", &config::Config::extension_risk).defaulted(),
        json::field("active_system_id", &config::Config::active_system_id).defaulted(),
        json::field("systems", &config::Config::systems).defaulted(),
        json::field("bindings", &config::Config::bindings).defaulted(),
        json::field("onboarding", &config::Config::onboarding).defaulted(),
        json::field("agent_profiles", &config::Config::agent_profiles).defaulted(),
        json::field("starter_agent", &config::Config::starter_agent).defaulted(),
        json::field("active_agent_profile", &config::Config::active_agent_profile).defaulted(),
        json::field("bridge", &config::Config::bridge).defaulted());
};
