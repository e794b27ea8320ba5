/*
 * Fills the desktop's state structs from the loaded settings, with a fallback where an optional
 * value is absent. load_defaults also looks up raw keys in the global settings file and a base URL
 * in the global models file, while the other public functions work from the Config alone.
 */
#include "desktop/context/context_defaults.hpp"

#include <algorithm>
#include <array>

#include "config/provider_catalog.hpp"
#include "text/ascii_case.hpp"
#include "desktop/common/json_object_file.hpp"
#include "desktop/common/provider_id.hpp"
#include "desktop/common/theme_mode.hpp"
#include "desktop/common/settings_readers.hpp"
#include "json/record.hpp"
#include "text/utf8.hpp"
#include "setup_registry/setup_preset.hpp"

namespace desktop {
namespace {

// The general theme setting as a desktop theme: dark modes give "dark", everything else
// "light".
std::string theme_from_setting(std::string_view theme) {
    return parse_theme_mode(theme) == ThemeMode::Dark ? "dark" : "light";
}

std::string language(const config::Config& settings, const std::filesystem::path& global_settings,
                     const LoadEnvironment& env) {
    // A setting that is present but blank goes straight to detection and skips the file lookup
    // below. One that is not blank is returned as written, without trimming.
    if (settings.desktop_language) {
        if (!text::trim_unicode_space(*settings.desktop_language).empty()) return *settings.desktop_language;
        return settings::detect_ui_language(env.env);
    }
    constexpr std::array<std::string_view, 2> keys{"desktop_language", "desktopLanguage"};
    if (auto raw = json_string_at(global_settings, keys)) return *raw;
    return settings::detect_ui_language(env.env);
}

std::string theme(const config::Config& settings, const std::filesystem::path& global_settings) {
    constexpr std::array<std::string_view, 2> keys{"desktop_theme", "desktopTheme"};
    // The desktop's own key in the file comes before the general theme setting and is returned as
    // written. Only the general setting is mapped, so "night" gives "dark" and "system" gives
    // "light".
    if (auto raw = json_string_at(global_settings, keys)) return *raw;
    if (settings.theme) return theme_from_setting(*settings.theme);
    return "light";
}

}  // namespace

DesktopDefaultsState load_defaults(const config::Config& settings, const std::filesystem::path& global_settings,
                                   const std::filesystem::path& global_models, const LoadEnvironment& env) {
    DesktopDefaultsState defaults;
    const std::string provider = settings.default_provider.value_or("");
    // The preset and the base URL are looked up through this id, while default_provider keeps the
    // text exactly as the settings have it.
    const ProviderId provider_id(provider);
    constexpr std::array<std::string_view, 1> preset_key{"providerPreset"};
    defaults.default_provider_preset =
        preset_key_of(provider_id, json_string_at(global_settings, preset_key).value_or(""));
    defaults.default_provider = provider;
    defaults.default_model = settings.default_model.value_or("");
    defaults.default_base_url = settings::read_models_base_url(global_models, provider_id.canonical()).value_or("");
    defaults.starter_agent = settings.starter_agent.value_or("main");
    defaults.desktop_language = language(settings, global_settings, env);
    defaults.desktop_theme = theme(settings, global_settings);
    defaults.check_for_updates = settings.check_for_updates.value_or(true);
    defaults.enable_skill_commands = settings.enable_skill_commands.value_or(true);
    return defaults;
}

OnboardingState onboarding_state(const config::Config& settings) {
    OnboardingState state;
    // Without a record the state stays as constructed. With one, version is copied as it is, while
    // the other fields get a fallback when absent.
    if (!settings.onboarding) return state;
    const auto& record = *settings.onboarding;
    state.completed = record.completed.value_or(false);
    state.version = record.version;
    state.chosen_provider = record.chosen_provider.value_or("");
    state.chosen_model = record.chosen_model.value_or("");
    state.chosen_agent_profile = record.chosen_agent_profile.value_or("");
    return state;
}

LocalBridgeState local_bridge_state(const config::Config& settings) {
    LocalBridgeState state;
    // Set before the early return, so that a state without bridge settings still carries the
    // default port.
    state.port = config::kDefaultBridgePort;
    if (!settings.bridge) return state;
    const auto& bridge = *settings.bridge;
    state.enabled = bridge.enabled;
    state.port = bridge.port;
    state.control_plane_url = bridge.control_plane_url.value_or("");
    state.device_label = bridge.device_label.value_or("");
    state.device_id = bridge.device_id;
    for (auto scope : bridge.allowed_scopes) {
        // The enumerator's value is the index into names, so the names must stand in the order of
        // the enumerators.
        state.allowed_scopes.emplace_back(json::EnumNames<config::BridgeScope>::names[static_cast<std::size_t>(scope)]);
    }
    return state;
}

// The chosen id counts only if a listed system has it. With systems "a" and "b" and the choice "c"
// the result is "a"; with no systems it is the fallback id, whatever was chosen.
std::string active_system_id(const config::Config& settings) {
    const auto* systems = settings.systems ? &*settings.systems : nullptr;
    if (systems && settings.active_system_id) {
        auto found = std::ranges::find(*systems, *settings.active_system_id, &workspace::SystemProfile::id);
        if (found != systems->end()) return found->id;
    }
    if (systems && !systems->empty()) return systems->front().id;
    return std::string(kFallbackSystemId);
}

}  // namespace desktop
