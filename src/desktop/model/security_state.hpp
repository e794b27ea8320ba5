/*
 * Carries the security settings and gateway state as plain data, with no checks of its own. The
 * posture assessment reads these fields together with the local bridge state and derives a level,
 * drivers and actions from them. Several policies are strings compared with fixed words there, so
 * a misspelt value simply matches no condition.
 */
#pragma once

// The security posture of the desktop: saved policies, stored permission decisions and the
// optional gateway in front of provider traffic.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

enum class GatewayPreset : std::uint8_t { Disabled, LocalOnly, Tailscale, Custom };

enum class GatewayHealth : std::uint8_t { Disabled, PolicyReady, Reachable, NeedsAttention, Invalid };

struct GatewayAccessState {
    // With Disabled, the assessment skips the proxy and token checks whatever the other gateway
    // fields hold.
    GatewayPreset preset = GatewayPreset::Disabled;
    std::string bind;
    std::string auth_mode;
    std::optional<std::string> auth_token;
    bool allow_tailscale = false;
    std::string tailscale_mode;
    std::vector<std::string> trusted_proxies;
    // The assessment reads this only for the Custom preset, where a loopback host counts as local
    // and anything else as remote.
    std::string custom_url;
    std::string effective_endpoint;  // for display
    GatewayHealth health = GatewayHealth::Disabled;
    std::vector<std::string> diagnostics;
    std::int64_t checked_at_ms = 0;

    bool operator==(const GatewayAccessState&) const = default;
};

// One stored extension permission decision.
struct PermissionDecisionSummary {
    std::string extension_id;
    std::string capability;
    bool allow = false;
    std::string decided_at;

    bool operator==(const PermissionDecisionSummary&) const = default;
};

struct SecurityState {
    std::string profile;
    // Either this or allow_dangerous alone grades as Exposed; both together grade as Critical.
    bool default_permissive = false;
    bool allow_dangerous = false;
    std::string machine_preset;
    std::string destructive_exec_policy;
    std::string sandbox_mode;
    GatewayAccessState gateway;
    bool browser_automation = false;
    // Off by default, so even a default-constructed state is graded Exposed and not Hardened.
    bool conflict_guard = false;
    std::vector<std::string> scoped_directories;
    std::string permissions_path;
    std::string auth_path;
    std::string desktop_log_path;
    std::string diagnostics_path;
    std::vector<PermissionDecisionSummary> permission_decisions;
    std::uint64_t auth_provider_count = 0;

    bool operator==(const SecurityState&) const = default;
};

}  // namespace desktop
