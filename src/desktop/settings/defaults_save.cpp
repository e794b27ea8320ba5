#include "desktop/settings/defaults_save.hpp"

#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "config/provider_catalog.hpp"
#include "desktop/common/env_lookup.hpp"
#include "desktop/common/settings_readers.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/json_object_strict.hpp"
#include "desktop/settings/models_entry.hpp"
#include "desktop/settings/patch_writer.hpp"
#include "desktop/settings/provider_routes.hpp"
#include "desktop/settings/simple_editors.hpp"

namespace desktop::settings {

namespace {

std::optional<std::string> api_protocol_for(const ProviderId& provider, const setup_registry::SetupPreset* preset) {
    if (provider.empty()) return std::nullopt;
    if (preset && !desktop::is_blank(preset->api_protocol)) return preset->api_protocol;
    const auto* entry = provider.entry();
    if (entry && entry->route) return std::string(entry->route->api_protocol);
    return "openai-completions";
}

nlohmann::json optional_or_null(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json onboarding_patch(const DefaultsPlan& plan) {
    return {
        {"completed", true},
        {"version", 2},
        {"chosenProvider", text_or_null(plan.provider)},
        {"chosenProviderPreset", text_or_null(plan.preset_key)},
        {"chosenModel", text_or_null(plan.model)},
        {"chosenAgentProfile", plan.starter_agent},
        {"chosenApiBaseURL", optional_or_null(plan.base_url)},
        {"chosenApiProtocol", optional_or_null(plan.api_protocol)},
        {"chosenLanguage", plan.chosen_language},
        {"chosenTheme", plan.theme},
    };
}

// Stores the key under exactly the canonical id, holding the exclusive lock from the read
// to the write. An unparsable auth.json is refused rather than replaced by one key.
std::optional<std::string> store_default_key(const SettingsPaths& paths, const DefaultsPlan& plan) {
    bool loaded = false;
    auto stored = config::AuthStorage::modify(
        paths.auth_json(),
        [&](config::AuthStorage& store) {
            loaded = true;
            store.credentials.insert_or_assign(plan.canonical_id,
                                               config::AuthCredential{config::AuthCredential::ApiKey{plan.api_key}});
            return true;
        },
        paths.auth_lock_timeout);
    if (stored) return std::nullopt;
    const auto* prefix = loaded ? "Failed to save desktop auth store: {}" : "Failed to load desktop auth store: {}";
    return fmt::format(fmt::runtime(prefix), stored.error().display());
}

}  // namespace

std::expected<DefaultsPlan, std::string> plan_desktop_defaults(const DefaultsDrafts& drafts) {
    DefaultsPlan plan;
    const ProviderId provider(drafts.provider_draft);
    plan.provider = provider.name();
    plan.model = desktop::trim(drafts.model_draft);
    plan.preset_key = preset_key_of(provider, drafts.provider_preset_draft);
    plan.canonical_id = provider.canonical();
    auto url = validate_api_url(drafts.base_url_draft);
    if (!url) return std::unexpected(url.error());
    plan.custom_url = *url;
    const auto* preset = setup_preset_for_provider(provider, plan.preset_key);
    if (!plan.custom_url && preset && preset->requires_base_url)
        return std::unexpected(std::string("Gateway URL is required for this preset."));
    plan.base_url = plan.custom_url ? plan.custom_url : provider_api_base_url(provider, preset);
    plan.api_protocol = api_protocol_for(provider, preset);
    plan.chosen_language = desktop::trim(drafts.language_draft);
    plan.language = plan.chosen_language.empty() ? detect_ui_language(process_env_lookup()) : plan.chosen_language;
    plan.theme = theme_value(drafts.theme_draft);
    plan.starter_agent = starter_agent_value(drafts.starter_agent_draft);
    plan.check_for_updates = drafts.check_for_updates;
    plan.api_key = desktop::trim(drafts.api_key_draft);
    return plan;
}

nlohmann::json defaults_settings_patch(const DefaultsPlan& plan) {
    nlohmann::json patch = nlohmann::json::object();
    const auto twin = [&](const char* camel, const char* snake, const nlohmann::json& value) {
        patch[camel] = value;
        patch[snake] = value;
    };
    twin("defaultProvider", "default_provider", text_or_null(plan.provider));
    twin("defaultModel", "default_model", text_or_null(plan.model));
    twin("starterAgent", "starter_agent", plan.starter_agent);
    twin("desktopLanguage", "desktop_language", plan.language);
    twin("desktopTheme", "desktop_theme", plan.theme);
    twin("checkForUpdates", "check_for_updates", plan.check_for_updates);
    patch["providerPreset"] = text_or_null(plan.preset_key);
    patch["defaultProviderName"] = text_or_null(plan.provider);
    patch["defaultApiProtocol"] = optional_or_null(plan.api_protocol);
    patch["defaultApiBaseURL"] = optional_or_null(plan.base_url);
    patch["onboarding"] = onboarding_patch(plan);
    return patch;
}

SaveOutcome save_desktop_defaults(const SettingsPaths& paths, const DefaultsDrafts& drafts) {
    auto plan = plan_desktop_defaults(drafts);
    if (!plan) return SaveOutcome::err(plan.error());
    auto written = write_patch(Scope::Global, paths, defaults_settings_patch(*plan));
    if (!written) return SaveOutcome::err(fmt::format("Failed to save desktop defaults: {}", written.error()));
    if (!plan->canonical_id.empty()) {
        if (auto saved = save_models_base_url(paths.models_json(), plan->canonical_id, plan->custom_url); !saved)
            return SaveOutcome::err(saved.error());
    }
    if (plan->writes_key()) {
        if (auto failure = store_default_key(paths, *plan)) return SaveOutcome::err(*failure);
    }
    if (auto failure = verify_desktop_defaults(paths, *written, *plan)) return SaveOutcome::err(*failure);
    return SaveOutcome::ok(route_summary_text(plan->provider, plan->model, plan->base_url, plan->writes_key()));
}

std::string route_summary_text(std::string_view provider, std::string_view model,
                               const std::optional<std::string>& base_url, bool key_written) {
    const auto p = desktop::trim(provider);
    const auto m = desktop::trim(model);
    const auto route = base_url ? fmt::format("Route: {}.", *base_url) : std::string("Route: provider default.");
    return fmt::format("Desktop defaults saved for {} / {}. {}{}", p.empty() ? "provider unset" : p,
                       m.empty() ? "model unset" : m, route, key_written ? " API key updated." : "");
}

}  // namespace desktop::settings
