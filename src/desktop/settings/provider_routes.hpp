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

// The catalogue id of a name is ProviderId::canonical(), its preset key preset_key_of(), the
// preset a key names setup_registry::find_preset_named().

// The setup preset that applies to a provider and preset key: the preset the key names
// when the provider is blank or is that preset's runtime provider; otherwise the first-run
// preset found for the provider's canonical id. Null when none.
const setup_registry::SetupPreset* setup_preset_for_provider(const ProviderId& provider, std::string_view preset_key);

// The provider's default base URL, given the preset that applies to it (see above): that
// preset's trimmed API base URL (none when blank), else the trimmed base URL of the
// provider's catalogue row when the row is routable.
std::optional<std::string> provider_api_base_url(const ProviderId& provider, const setup_registry::SetupPreset* applying);

// A typed API URL: none when blank, the trimmed text when it is an http(s) URL, else the
// failure text.
std::expected<std::optional<std::string>, std::string> validate_api_url(std::string_view text);

}  // namespace desktop::settings
