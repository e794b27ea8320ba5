#include "desktop/settings/provider_routes.hpp"

#include <fmt/format.h>

#include "config/provider_catalog.hpp"
#include "desktop/common/text.hpp"
#include "desktop/context/web_url.hpp"

namespace desktop::settings {

namespace {

// `wanted` is trimmed already.
bool same_ignoring_case(std::string_view a, std::string_view wanted) {
    return config::equals_ignore_ascii_case(desktop::trim(a), wanted);
}

}  // namespace

std::string canonical_provider_id(std::string_view provider) {
    return ProviderId(provider).canonical();
}

const setup_registry::SetupPreset* setup_preset_by_id(std::string_view name) {
    const auto wanted = desktop::trim(name);
    if (wanted.empty()) return nullptr;
    for (const auto& preset : setup_registry::presets()) {
        if (same_ignoring_case(preset.id, wanted) || same_ignoring_case(preset.runtime_provider_id, wanted))
            return &preset;
        for (const auto& alias : preset.aliases)
            if (same_ignoring_case(alias, wanted)) return &preset;
    }
    return nullptr;
}

std::string runtime_provider_id(std::string_view provider, std::string_view explicit_key) {
    return runtime_provider_id(ProviderId(provider), explicit_key);
}

std::string runtime_provider_id(const ProviderId& provider, std::string_view explicit_key) {
    return preset_key_of(provider, explicit_key);
}

const setup_registry::SetupPreset* setup_preset_for_provider(std::string_view provider, std::string_view preset_key) {
    return setup_preset_for_provider(ProviderId(provider), preset_key);
}

const setup_registry::SetupPreset* setup_preset_for_provider(const ProviderId& provider, std::string_view preset_key) {
    const auto& id = provider.canonical();
    if (const auto* named = setup_preset_by_id(preset_key)) {
        if (id.empty() || config::equals_ignore_ascii_case(id, desktop::trim(named->runtime_provider_id))) return named;
    }
    if (id.empty()) return nullptr;
    return setup_registry::find_setup_preset_for_id(id);
}

std::optional<std::string> provider_api_base_url(std::string_view provider, std::string_view preset_key) {
    return provider_api_base_url(ProviderId(provider), preset_key);
}

std::optional<std::string> provider_api_base_url(const ProviderId& provider, std::string_view preset_key) {
    if (const auto* preset = setup_preset_for_provider(provider, preset_key)) {
        const auto url = desktop::trim(preset->api_base_url);
        if (url.empty()) return std::nullopt;
        return std::string(url);
    }
    const auto* entry = provider.entry();
    if (!entry || !entry->route) return std::nullopt;
    const auto url = desktop::trim(entry->route->base_url);
    if (url.empty()) return std::nullopt;
    return std::string(url);
}

std::expected<std::optional<std::string>, std::string> validate_api_url(std::string_view typed) {
    const auto trimmed = desktop::trim(typed);
    if (trimmed.empty()) return std::nullopt;
    auto url = parse_web_url(trimmed);
    if (!url) return std::unexpected(fmt::format("API URL must be a valid http or https URL: {}", url.error()));
    if (url->scheme != "http" && url->scheme != "https")
        return std::unexpected(std::string("API URL must be a valid http or https URL"));
    return std::string(trimmed);
}

}  // namespace desktop::settings
