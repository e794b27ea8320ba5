#pragma once

// How a provider name maps to a setup preset, a preset key and a base URL, and the
// check of a typed API URL. Shared by the defaults save, the connection test and the
// application's draft handling.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/common/provider_id.hpp"
#include "setup_registry/setup_preset.hpp"

namespace desktop::settings {

// The string_view forms make the ProviderId of the name and call the ProviderId form.

// The provider catalogue's id for `provider`, else `provider`; trimmed.
std::string canonical_provider_id(std::string_view provider);

// The first setup preset whose id, runtime provider id or one of whose aliases equals the
// trimmed name ignoring ASCII case; null when none.
const setup_registry::SetupPreset* setup_preset_by_id(std::string_view name);

// The preset key of a provider: the trimmed explicit key when not blank; else, from the
// canonical id (blank gives ""), the id of the setup preset found for it, else the
// canonical id when the catalogue knows it, else "custom".
std::string runtime_provider_id(std::string_view provider, std::string_view explicit_key = {});
std::string runtime_provider_id(const ProviderId& provider, std::string_view explicit_key = {});

// The setup preset that applies to a provider and preset key: the preset the key names
// when the provider is blank or is that preset's runtime provider; otherwise the preset
// found for the provider's canonical id. Null when none.
const setup_registry::SetupPreset* setup_preset_for_provider(std::string_view provider, std::string_view preset_key);
const setup_registry::SetupPreset* setup_preset_for_provider(const ProviderId& provider, std::string_view preset_key);

// The provider's default base URL: the applying preset's trimmed API base URL (none when
// blank), else the trimmed base URL of its catalogue row when the row is routable.
std::optional<std::string> provider_api_base_url(std::string_view provider, std::string_view preset_key);
std::optional<std::string> provider_api_base_url(const ProviderId& provider, std::string_view preset_key);

// A typed API URL: none when blank, the trimmed text when it is an http(s) URL, else the
// failure text.
std::expected<std::optional<std::string>, std::string> validate_api_url(std::string_view text);

}  // namespace desktop::settings
