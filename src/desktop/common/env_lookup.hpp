#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// Reads one environment variable: its value when set and valid Unicode, else nullopt.
// Loaders take one of these instead of reading the process environment, so tests can
// give them any environment.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The lookup over this process's environment.
EnvLookup process_env_lookup();

}  // namespace desktop
