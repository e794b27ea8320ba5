#pragma once

// The desktop defaults, onboarding and local bridge records and the active system id.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "desktop/context/load_environment.hpp"
#include "desktop/model/context.hpp"

namespace desktop {

// The id of the active system when no stored system names one.
inline constexpr std::string_view kFallbackSystemId = "varnock-desktop";

// The defaults from the typed settings and the raw global settings file.
DesktopDefaultsState load_defaults(const config::Config& settings, const std::filesystem::path& global_settings,
                                   const std::filesystem::path& global_models, const LoadEnvironment& env);

OnboardingState onboarding_state(const config::Config& settings);
LocalBridgeState local_bridge_state(const config::Config& settings);

// The configured id when a stored system has it, else the first stored system's id, else
// kFallbackSystemId.
std::string active_system_id(const config::Config& settings);

}  // namespace desktop
