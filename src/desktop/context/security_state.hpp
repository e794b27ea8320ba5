#pragma once

// The security posture of the desktop from the global settings file, the stored extension
// permission decisions and the credential store, with the gateway state and its check.

#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/context/load_environment.hpp"
#include "desktop/context/web_url.hpp"
#include "desktop/model/security_state.hpp"

namespace desktop {

// Reads only camelCase keys of `settings_path`; a missing or malformed input falls back
// to its default. May probe a custom gateway endpoint over TCP. Never fails.
SecurityState load_security_state(const std::filesystem::path& settings_path, const LoadEnvironment& env);

// The gateway part of the settings object (its `desktopSecurity` object, or null).
GatewayAccessState load_gateway_state(const nlohmann::json& desktop_security, const LoadEnvironment& env);

// Whether a TCP connection to the URL's host and port (the explicit port, else the
// scheme's default, else 443) succeeds: at most three addresses, 250 ms each.
bool probe_tcp_endpoint(const WebUrl& url, const LoadEnvironment& env);

// One row per (extension, capability) of a version-1 permissions file, the later entry
// winning; sorted by extension id, then capability. No rows when the file is missing,
// unreadable, malformed or of another version.
std::vector<PermissionDecisionSummary> permission_decision_rows(const std::filesystem::path& permissions_path);

// Stable sort of decision rows by extension id, byte order.
void sort_decision_rows(std::vector<PermissionDecisionSummary>& rows);

}  // namespace desktop
