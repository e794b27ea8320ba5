#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"

namespace setup_registry {

enum class SetupLane { OfficialApi, OpenAiCompatibleGateway, LocalModel, ConnectedAccount };

enum class CliSetupKind { ApiKey, OAuthPkce, OAuthDeviceFlow, None };

// One ready-made way to connect the agent to a model provider.
struct SetupPreset {
    std::string id;
    std::string runtime_provider_id;  // a provider catalogue id
    std::string label;
    std::string description;
    std::string api_protocol;  // empty where the agent handles the connection itself
    std::string api_base_url;  // empty where there is none
    std::vector<std::string> default_models;  // the first is the default
    bool supports_direct_api_key = false;
    bool supports_custom_base_url = false;
    SetupLane lane = SetupLane::OfficialApi;
    bool first_wow = false;  // only these presets are found by name
    bool tui_onboarding = false;
    bool desktop_quick_access = false;  // listed by the Settings view
    std::vector<CliSetupKind> cli_setup_kinds;
    std::vector<std::string> aliases;
    std::vector<std::string> auth_env_hints;
    bool requires_base_url = false;
    bool requires_model_selection = false;
    bool supports_no_credential = false;

    bool operator==(const SetupPreset&) const = default;

    // Reads a JSON array of presets (each an object, or its values by position).
    static std::expected<std::vector<SetupPreset>, json::Error> parse_list(std::string_view text);
};

// The exact bytes of the built-in setup-presets.json.
std::string_view setup_presets_document();

// The 14 built-in presets in document order. The first call (from any thread) parses
// the document once; every call returns the same list, which never changes. A document
// that fails to parse ends the program ("setup-presets.json must be valid").
const std::vector<SetupPreset>& presets();

// The first primary preset (`first_wow`) whose runtime provider id, id or one of whose
// aliases equals the name, after the provider catalogue has replaced a name it knows
// by its id; trimmed and ASCII case ignored. Null when none.
const SetupPreset* find_setup_preset(std::string_view provider);
// As find_setup_preset for a name already resolved to its catalogue id (or a custom name).
const SetupPreset* find_setup_preset_for_id(std::string_view catalogue_id);

// The first preset of all whose id, runtime provider id or one of whose aliases equals the
// name, trimmed and ASCII case ignored; no catalogue lookup. Null for a blank name or none.
const SetupPreset* find_preset_named(std::string_view name);

// The preset whose id equals `id` trimmed and ignoring ASCII case, over all presets.
const SetupPreset* find_preset_by_id(std::string_view id);

}  // namespace setup_registry

template <>
struct json::EnumNames<setup_registry::SetupLane> {
    static constexpr std::array<std::string_view, 4> names{"official_api", "openai_compatible_gateway",
                                                           "local_model", "connected_account"};
};

template <>
struct json::EnumNames<setup_registry::CliSetupKind> {
    static constexpr std::array<std::string_view, 4> names{"api_key", "oauth_pkce", "oauth_device_flow", "none"};
};

template <>
struct json::Record<setup_registry::SetupPreset> {
    using T = setup_registry::SetupPreset;
    static constexpr std::string_view name = "SetupPreset";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &T::id), json::field("runtimeProviderId", &T::runtime_provider_id),
        json::field("label", &T::label), json::field("description", &T::description),
        json::field("apiProtocol", &T::api_protocol), json::field("apiBaseURL", &T::api_base_url).alias("apiBaseUrl"),
        json::field("defaultModels", &T::default_models),
        json::field("supportsDirectApiKey", &T::supports_direct_api_key),
        json::field("supportsCustomBaseURL", &T::supports_custom_base_url).alias("supportsCustomBaseUrl"),
        json::field("lane", &T::lane), json::field("firstWow", &T::first_wow).defaulted(),
        json::field("tuiOnboarding", &T::tui_onboarding).defaulted(),
        json::field("desktopQuickAccess", &T::desktop_quick_access).defaulted(),
        json::field("cliSetupKinds", &T::cli_setup_kinds).defaulted(),
        json::field("aliases", &T::aliases).defaulted(), json::field("authEnvHints", &T::auth_env_hints).defaulted(),
        json::field("requiresBaseURL", &T::requires_base_url).alias("requiresBaseUrl").defaulted(),
        json::field("requiresModelSelection", &T::requires_model_selection).defaulted(),
        json::field("supportsNoCredential", &T::supports_no_credential).defaulted());
};
