/*
 * Finds which setup preset governs a provider, derives the default base URL from it, and checks an
 * API URL typed by the user. The preset lookup runs first: its result is passed on as `applying`,
 * and only a null there lets the provider's catalogue row supply the URL.
 */
#include "desktop/settings/provider_routes.hpp"

#include <fmt/format.h>

#include "config/provider_catalog.hpp"
#include "desktop/common/text.hpp"
#include "desktop/context/web_url.hpp"

namespace desktop::settings {

const setup_registry::SetupPreset* setup_preset_for_provider(const ProviderId& provider, std::string_view preset_key) {
    const auto& id = provider.canonical();
    // The id is compared without regard to ASCII case. A key that names a preset of some other
    // provider is ignored, and the search goes on by id, so a leftover key cannot redirect a
    // provider that was changed since.
    if (const auto* named = setup_registry::find_preset_named(preset_key)) {
        if (id.empty() || config::equals_ignore_ascii_case(id, desktop::trim(named->runtime_provider_id))) return named;
    }
    if (id.empty()) return nullptr;
    return setup_registry::find_setup_preset_for_id(id);
}

std::optional<std::string> provider_api_base_url(const ProviderId& provider,
                                                 const setup_registry::SetupPreset* applying) {
    // A preset that applies but has a blank URL ends the search with no URL; the catalogue row is
    // not tried as a second source.
    if (applying) {
        const auto url = desktop::trim(applying->api_base_url);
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
