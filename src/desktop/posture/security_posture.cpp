/*
 * Grades how exposed the desktop is and suggests what to do about it. read_conditions first
 * reduces the security settings, bridge state and provider count to a set of booleans; the level,
 * the primary driver, the driver list and the action list are then derived from those alone, so
 * they cannot disagree about the facts. The level must be known before the actions and the primary
 * driver before the driver list. The driver and action lists hold at most four entries, so the
 * order in which candidates are tried decides what is kept.
 */
#include "desktop/posture/security_posture.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <boost/url/parse.hpp>

#include "desktop/common/text.hpp"
#include "text/ascii_case.hpp"

namespace desktop::posture {
namespace {

// Whether `url` parses with a host that is the loopback name or address.
bool is_loopback_endpoint(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || !parsed->has_authority()) return false;
    switch (parsed->host_type()) {
        case boost::urls::host_type::ipv4:
            return parsed->host_ipv4_address() == boost::urls::ipv4_address::loopback();
        case boost::urls::host_type::ipv6:
            return parsed->host_ipv6_address() == boost::urls::ipv6_address::loopback();
        case boost::urls::host_type::name: {
            const std::string host = parsed->host_name();
            // Host names are case-insensitive, so "LOCALHOST" must match as well.
            return text::equals_ignore_ascii_case(host, "localhost");
        }
        default:
            return false;
    }
}

bool proxies_weak(const GatewayAccessState& gateway) {
    if (gateway.preset == GatewayPreset::Disabled) return false;
    constexpr std::array<std::string_view, 5> wildcards{"*", "::", "::/0", "0.0.0.0", "0.0.0.0/0"};
    const auto& proxies = gateway.trusted_proxies;
    const bool has_loopback = std::ranges::find(proxies, std::string_view("127.0.0.1")) != proxies.end();
    const bool has_wildcard = std::ranges::any_of(proxies, [&](const std::string& p) {
        return std::ranges::find(wildcards, desktop::trim(p)) != wildcards.end();
    });
    return !has_loopback || has_wildcard;
}

// The conditions of one assessment, each computed once.
struct Conditions {
    bool full_access = false;
    bool permissive = false;
    bool dangerous_default = false;
    bool gateway_invalid = false;
    bool gateway_attention = false;
    bool gateway_remote = false;
    bool gateway_local = false;
    bool bridge_remote = false;
    bool bridge_local = false;
    bool guard_off = false;
    bool browser_unfenced = false;
    bool scope_missing = false;
    bool proxies_weak = false;
    bool grants_retained = false;
    // This and auth_missing affect only the actions; neither the level nor the drivers look at
    // them.
    bool token_gap = false;
    bool auth_missing = false;
};

// Computes each condition from the raw settings. The order matters in part: the browser test uses
// the remote, full access and permissive results, so those must be set before it.
Conditions read_conditions(const SecurityState& s, const LocalBridgeState& bridge, std::uint64_t provider_count) {
    const auto& g = s.gateway;
    Conditions c;
    c.full_access = s.sandbox_mode == "full_access";
    // One of the three signs is enough, while dangerous_default below needs both flags and leaves
    // the profile name out.
    c.permissive = s.default_permissive || s.allow_dangerous || text::equals_ignore_ascii_case(s.profile, "permissive");
    c.dangerous_default = s.default_permissive && s.allow_dangerous;
    c.gateway_invalid = g.health == GatewayHealth::Invalid;
    c.gateway_attention = g.health == GatewayHealth::NeedsAttention;
    const bool custom = g.preset == GatewayPreset::Custom;
    const bool loopback = custom && is_loopback_endpoint(g.custom_url);
    // A custom gateway is always exactly one of remote or local. A URL that is blank or does not
    // parse fails the loopback test and so counts as remote, the stricter reading.
    c.gateway_remote = g.preset == GatewayPreset::Tailscale || (custom && !loopback);
    c.gateway_local = g.preset == GatewayPreset::LocalOnly || (custom && loopback);
    // Either a non-blank control plane URL or a device id makes the bridge count as paired. An
    // enabled bridge is then remote, otherwise local; a disabled one is neither.
    const bool paired = !desktop::trim(bridge.control_plane_url).empty() || bridge.device_id.has_value();
    c.bridge_remote = bridge.enabled && paired;
    c.bridge_local = bridge.enabled && !paired;
    c.guard_off = !s.conflict_guard;
    // The conflict guard fences browser automation only while nothing else widens access. With
    // automation and the guard both on, a Tailscale preset still makes gateway_remote true, fenced
    // false and browser_unfenced true.
    const bool fenced =
        s.conflict_guard && !(c.gateway_remote || c.bridge_remote || c.full_access || c.permissive);
    c.browser_unfenced = s.browser_automation && !fenced;
    // Workspace scoping with no directories listed; other sandbox modes may leave the list empty
    // without raising this.
    c.scope_missing = s.sandbox_mode == "workspace_scoped" && s.scoped_directories.empty();
    c.proxies_weak = proxies_weak(g);
    c.grants_retained = std::ranges::any_of(s.permission_decisions, &PermissionDecisionSummary::allow);
    // Concerns only token authentication on an enabled gateway. An invalid gateway counts as a gap
    // even when a token is stored.
    c.token_gap = g.preset != GatewayPreset::Disabled && g.auth_mode == "token" &&
                  (!g.auth_token || desktop::is_blank(*g.auth_token) || c.gateway_invalid);
    // Having no authenticated provider matters only if there are providers at all, so a
    // provider_count of 0 raises nothing.
    c.auth_missing = s.auth_provider_count == 0 && provider_count != 0;
    return c;
}

// Tests from worst to mildest and returns at the first match, so one critical condition decides
// the level whatever else holds.
SecurityPostureLevel grade(const Conditions& c) {
    if (c.gateway_invalid || c.full_access || c.dangerous_default) return SecurityPostureLevel::Critical;
    // proxies_weak belongs here, so a LocalOnly gateway with no proxies listed is Exposed although
    // gateway_local alone would only be Guarded.
    if (c.permissive || c.gateway_attention || c.proxies_weak || c.guard_off || c.browser_unfenced ||
        c.gateway_remote || c.bridge_remote)
        return SecurityPostureLevel::Exposed;
    if (c.bridge_local || c.scope_missing || c.gateway_local || c.grants_retained) return SecurityPostureLevel::Guarded;
    return SecurityPostureLevel::Hardened;
}

// Whether the condition that names `driver` in the driver table holds.
bool driver_holds(const Conditions& c, SecurityRiskDriver driver) {
    using D = SecurityRiskDriver;
    switch (driver) {
        // The baseline stands for the absence of risks, so it never holds as a condition;
        // primary_driver returns it when nothing else applies.
        case D::HardenedBaseline: return false;
        case D::GatewayInvalid: return c.gateway_invalid;
        case D::FullAccessSandbox: return c.full_access;
        // Tests the wider permissive condition, which dangerous_default implies, so the driver is
        // listed in both cases.
        case D::DangerousPolicy: return c.permissive;
        case D::GatewayNeedsAttention: return c.gateway_attention;
        case D::RemoteGatewayExposure: return c.gateway_remote;
        case D::GatewayLocalSurface: return c.gateway_local;
        case D::BridgeRemoteExposure: return c.bridge_remote;
        case D::BridgeLocalSurface: return c.bridge_local;
        case D::ConflictGuardDisabled: return c.guard_off;
        case D::BrowserAutomationExposure: return c.browser_unfenced;
        case D::ScopeMissing: return c.scope_missing;
        case D::TrustedProxiesWeak: return c.proxies_weak;
        case D::PermissionSurfaceExpanded: return c.grants_retained;
    }
    return false;
}

// Picks the first condition that holds in a fixed ranking. The ranking keeps the tiers of grade:
// three critical entries, then seven exposed, then four guarded, so the primary driver always
// belongs to the tier that set the level. An entry moved across a tier border would break that.
SecurityRiskDriver primary_driver(const Conditions& c) {
    using D = SecurityRiskDriver;
    const std::array<std::pair<bool, D>, 14> precedence{{
        {c.gateway_invalid, D::GatewayInvalid},
        {c.full_access, D::FullAccessSandbox},
        {c.dangerous_default, D::DangerousPolicy},
        {c.bridge_remote, D::BridgeRemoteExposure},
        {c.gateway_remote, D::RemoteGatewayExposure},
        {c.guard_off, D::ConflictGuardDisabled},
        {c.browser_unfenced, D::BrowserAutomationExposure},
        {c.gateway_attention, D::GatewayNeedsAttention},
        {c.proxies_weak, D::TrustedProxiesWeak},
        {c.permissive, D::DangerousPolicy},
        {c.bridge_local, D::BridgeLocalSurface},
        {c.gateway_local, D::GatewayLocalSurface},
        {c.scope_missing, D::ScopeMissing},
        {c.grants_retained, D::PermissionSurfaceExpanded},
    }};
    for (const auto& [holds, driver] : precedence)
        if (holds) return driver;
    return D::HardenedBaseline;
}

template <class T>
void push_unique(std::vector<T>& list, T value) {
    // Drops duplicates and anything beyond four entries without a signal, so callers must push the
    // most important values first.
    if (list.size() < 4 && std::ranges::find(list, value) == list.end()) list.push_back(value);
}

// Puts the primary driver first and fills up in numeric order, not in the ranking of
// primary_driver. When no condition holds, the baseline stays the only entry.
std::vector<SecurityRiskDriver> driver_list(const Conditions& c, SecurityRiskDriver primary) {
    std::vector<SecurityRiskDriver> out{primary};
    // Starts at 1 to leave out the baseline. The bounds must follow the enum, since a driver with
    // a value above 13 would never be listed except as the primary one.
    for (int code = 1; code <= 13; ++code) {
        const auto driver = static_cast<SecurityRiskDriver>(code);
        if (driver_holds(c, driver)) push_unique(out, driver);
    }
    return out;
}

// Tries actions in order of importance until four are held. A Tailscale gateway that needs
// attention, a remote bridge and a blank token give ApplyBalancedPlan, SetLocalGateway,
// DisableBridge and CheckGateway, and RotateToken no longer fits.
std::vector<SecurityPostureAction> action_list(const Conditions& c, SecurityPostureLevel level) {
    using A = SecurityPostureAction;
    std::vector<A> out;
    const bool balanced_fixes = c.permissive || c.gateway_remote || c.gateway_local || c.gateway_attention ||
                                c.proxies_weak || c.guard_off || c.browser_unfenced;
    // A critical level always starts with a preset or plan: the stricter preset for full access or
    // both dangerous flags, the balanced plan when only the gateway is invalid.
    if (level == SecurityPostureLevel::Critical)
        push_unique(out, c.full_access || c.dangerous_default ? A::LockSafePreset : A::ApplyBalancedPlan);
    else if (level != SecurityPostureLevel::Hardened && balanced_fixes)
        push_unique(out, A::ApplyBalancedPlan);
    if (c.gateway_remote || c.proxies_weak || c.gateway_attention || c.gateway_invalid)
        push_unique(out, A::SetLocalGateway);
    if (c.bridge_remote) push_unique(out, A::DisableBridge);
    if (c.gateway_attention || c.gateway_invalid) push_unique(out, A::CheckGateway);
    if (c.token_gap) push_unique(out, A::RotateToken);
    if (c.grants_retained) push_unique(out, A::OpenPermissions);
    // Independent of the level, so even a Hardened posture can carry this one action.
    if (c.auth_missing) push_unique(out, A::OpenAuth);
    return out;
}

}  // namespace

// Indexes without a bounds check, so the level must be one of the four named values, in the order
// of the table.
std::string_view level_id(SecurityPostureLevel level) {
    constexpr std::array<std::string_view, 4> ids{"hardened", "guarded", "exposed", "critical"};
    return ids[static_cast<std::size_t>(level)];
}

// As in level_id, the position in the table must equal the driver's numeric value, and the index
// is not checked.
std::string_view driver_id(SecurityRiskDriver driver) {
    constexpr std::array<std::string_view, 14> ids{
        "hardened_baseline",       "gateway_invalid",       "full_access_sandbox",     "dangerous_policy",
        "gateway_needs_attention", "remote_gateway_exposure", "gateway_local_surface", "bridge_remote_exposure",
        "bridge_local_surface",    "conflict_guard_disabled", "browser_automation_exposure", "scope_missing",
        "trusted_proxies_weak",    "permission_surface_expanded"};
    return ids[static_cast<std::size_t>(driver)];
}

// For a default SecurityState, a disabled bridge and 3 providers, guard_off and auth_missing hold.
// The result is Exposed, with ConflictGuardDisabled as primary and only driver, and the actions
// ApplyBalancedPlan and OpenAuth.
SecurityPostureAssessment assess_security_posture(const SecurityState& security, const LocalBridgeState& bridge,
                                                  std::uint64_t provider_count) {
    const Conditions c = read_conditions(security, bridge, provider_count);
    SecurityPostureAssessment out;
    out.level = grade(c);
    out.primary_driver = primary_driver(c);
    out.drivers = driver_list(c, out.primary_driver);
    out.actions = action_list(c, out.level);
    return out;
}

}  // namespace desktop::posture
