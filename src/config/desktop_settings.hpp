#pragma once

// The settings records of the desktop's own working set: channel bindings, onboarding,
// agent profiles and the local bridge. Keys are compared exactly; only a binding takes
// second forms (`kind`, `agentProfile`). Each reads from an object by keys or from an
// array by position; each `from_json_value` gives nullopt for null, the value
// otherwise, or the JSON reader's error (without a position).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/record.hpp"

namespace config {

// Ties an external chat channel to an agent profile.
struct BindingConfig {
    std::string id;        // absent: empty; null: error
    std::string platform;  // also `kind`; absent: empty; null: error
    std::optional<bool> enabled;
    std::optional<std::string> agent_profile;  // also `agentProfile`
    std::optional<nlohmann::json> config;      // any value but null, kept as written

    bool operator==(const BindingConfig&) const = default;

    // Reads the whole `bindings` value: null gives nullopt, an array its bindings in
    // order (the first failing element fails the list), anything else the type error.
    static std::expected<std::optional<std::vector<BindingConfig>>, json::Error> from_json_value(
        const nlohmann::json& value);
};

struct OnboardingConfig {
    std::optional<bool> completed;
    std::optional<std::uint32_t> version;
    std::optional<std::string> chosen_provider;
    std::optional<std::string> chosen_model;
    std::optional<std::string> chosen_agent_profile;

    bool operator==(const OnboardingConfig&) const = default;
    static std::expected<std::optional<OnboardingConfig>, json::Error> from_json_value(const nlohmann::json& value);
};

struct AgentProfileConfig {
    std::optional<std::string> display_name;
    std::optional<std::string> description;
    std::optional<std::string> mode;  // "follow_main" or "override" as the editor writes; not checked
    std::optional<std::string> provider;
    std::optional<std::string> model;
    std::optional<std::vector<std::string>> skills;
    std::optional<std::vector<std::string>> prompts;

    bool operator==(const AgentProfileConfig&) const = default;

    // Reads the whole `agent_profiles` value: null gives nullopt, an object a map from
    // profile id to profile (ordered by id bytes), anything else the type error.
    static std::expected<std::optional<std::map<std::string, AgentProfileConfig>>, json::Error> map_from_json_value(
        const nlohmann::json& value);
};

enum class BridgeScope : std::uint8_t { SystemsRead, ArtifactsRead, RemoteLaunch, VaultMetadataSync, ArtifactSync };

}  // namespace config

template <>
struct json::EnumNames<config::BridgeScope> {
    static constexpr std::array<std::string_view, 5> names{"systems_read", "artifacts_read", "remote_launch",
                                                           "vault_metadata_sync", "artifact_sync"};
};

namespace config {
inline constexpr std::uint16_t kDefaultBridgePort = 43115;

struct BridgeSettings {
    bool enabled = false;                   // null: error
    std::uint16_t port = kDefaultBridgePort;  // null: error
    std::optional<std::string> control_plane_url;
    std::optional<std::string> device_label;
    std::optional<std::string> device_id;
    std::vector<BridgeScope> allowed_scopes;  // null: error

    bool operator==(const BridgeSettings&) const = default;
    static std::expected<std::optional<BridgeSettings>, json::Error> from_json_value(const nlohmann::json& value);
};

}  // namespace config

template <>
struct json::Record<config::BindingConfig> {
    static constexpr std::string_view name = "BindingConfig";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &config::BindingConfig::id).defaulted(),
        json::field("platform", &config::BindingConfig::platform).alias("kind").defaulted(),
        json::field("enabled", &config::BindingConfig::enabled).defaulted(),
        json::field("agent_profile", &config::BindingConfig::agent_profile).alias("agentProfile").defaulted(),
        json::field("config", &config::BindingConfig::config).defaulted());
};

template <>
struct json::Record<config::OnboardingConfig> {
    static constexpr std::string_view name = "OnboardingConfig";
    static constexpr auto fields =
        std::make_tuple(json::field("completed", &config::OnboardingConfig::completed).defaulted(),
                        json::field("version", &config::OnboardingConfig::version).defaulted(),
                        json::field("chosen_provider", &config::OnboardingConfig::chosen_provider).defaulted(),
                        json::field("chosen_model", &config::OnboardingConfig::chosen_model).defaulted(),
                        json::field("chosen_agent_profile", &config::OnboardingConfig::chosen_agent_profile).defaulted());
};

template <>
struct json::Record<config::AgentProfileConfig> {
    static constexpr std::string_view name = "AgentProfileConfig";
    static constexpr auto fields = std::make_tuple(
        json::field("display_name", &config::AgentProfileConfig::display_name).defaulted(),
        json::field("description", &config::AgentProfileConfig::description).defaulted(),
        json::field("mode", &config::AgentProfileConfig::mode).defaulted(),
        json::field("provider", &config::AgentProfileConfig::provider).defaulted(),
        json::field("model", &config::AgentProfileConfig::model).defaulted(),
        json::field("skills", &config::AgentProfileConfig::skills).defaulted(),
        json::field("prompts", &config::AgentProfileConfig::prompts).defaulted());
};

// In the array form the three texts must be present (an array of fewer than five
// elements is a length error); only `allowed_scopes` may be left out.
template <>
struct json::Record<config::BridgeSettings> {
    static constexpr std::string_view name = "BridgeSettings";
    static constexpr auto fields =
        std::make_tuple(json::field("enabled", &config::BridgeSettings::enabled).defaulted(),
                        json::field("port", &config::BridgeSettings::port).defaulted(),
                        json::field("control_plane_url", &config::BridgeSettings::control_plane_url),
                        json::field("device_label", &config::BridgeSettings::device_label),
                        json::field("device_id", &config::BridgeSettings::device_id),
                        json::field("allowed_scopes", &config::BridgeSettings::allowed_scopes).defaulted());
};
