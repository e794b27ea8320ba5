/*
 * Tests how security settings are graded. Each table row starts from one hardened baseline,
 * changes a few fields and states the level, the risk drivers and the suggested actions the
 * assessment must return. Since the baseline raises no risk by itself, a driver in a result comes
 * from the change its row made. The order of both lists is compared as well, and the first driver
 * must also be reported as the primary one. A second test pins some of the text ids.
 */
#include "desktop/posture/security_posture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include "support/kivo_tree.hpp"

namespace desktop::posture {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class SecurityPosture : public test_support::KivoTree {};

using A = SecurityPostureAction;
using D = SecurityRiskDriver;
using L = SecurityPostureLevel;

// Bundles the three arguments of the assessment so that a row can change them through one
// reference. With providers at 1 and one credential in the baseline, no row asks for sign-in
// unless it changes these numbers.
struct Settings {
    SecurityState security;
    LocalBridgeState bridge;
    std::uint64_t providers = 1;
};

// Safe settings: nothing is open.
Settings safe() {
    // A weaker value in here would add its driver to the rows that don't overwrite it, so new
    // fields that the assessment reads need a harmless value here too.
    Settings s;
    auto& sec = s.security;
    sec.profile = "safe";
    sec.sandbox_mode = "workspace_write";
    sec.conflict_guard = true;
    sec.scoped_directories = {"/work"};
    sec.auth_provider_count = 1;
    // The gateway is closed, but proxies and token are filled in below all the same. Rows that
    // open the gateway then report just the opened surface, and not also weak proxies or a missing
    // token.
    sec.gateway.preset = GatewayPreset::Disabled;
    sec.gateway.health = GatewayHealth::Disabled;
    sec.gateway.trusted_proxies = {"127.0.0.1"};
    sec.gateway.auth_mode = "token";
    sec.gateway.auth_token = "tok";
    return s;
}

// One edge case. The drivers list must not be empty, because the test takes its front as the
// expected primary driver; a row without risk therefore names HardenedBaseline.
struct Row {
    std::string change;
    std::function<void(Settings&)> apply;
    L level;
    std::vector<D> drivers;
    std::vector<A> actions;
};

// Opens the gateway for this machine alone. The health passed in then sets the grade: PolicyReady
// gives Guarded, NeedsAttention gives Exposed and Invalid gives Critical, as the rows below show.
void local_only(Settings& s, GatewayHealth health) {
    s.security.gateway.preset = GatewayPreset::LocalOnly;
    s.security.gateway.health = health;
}

// Rows are independent, so their order is free. Within a row, drivers and actions must be listed
// in the order the assessment returns them.
std::vector<Row> edge_rows() {
    return {
        {"none", [](Settings&) {}, L::Hardened, {D::HardenedBaseline}, {}},
        {"one allow decision",
         [](Settings& s) { s.security.permission_decisions.push_back({"ext", "net", true, "t"}); }, L::Guarded,
         {D::PermissionSurfaceExpanded}, {A::OpenPermissions}},
        {"LocalOnly PolicyReady", [](Settings& s) { local_only(s, GatewayHealth::PolicyReady); }, L::Guarded,
         {D::GatewayLocalSurface}, {A::ApplyBalancedPlan}},
        {"LocalOnly no proxies",
         [](Settings& s) {
             // The same gateway with a proxy list is only Guarded. Emptying the list raises it to
             // Exposed and puts the proxy driver ahead of the local surface.
             local_only(s, GatewayHealth::PolicyReady);
             s.security.gateway.trusted_proxies.clear();
         },
         L::Exposed, {D::TrustedProxiesWeak, D::GatewayLocalSurface}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"Tailscale",
         [](Settings& s) {
             // Good health does not soften this preset: it counts as remote exposure even at
             // PolicyReady.
             s.security.gateway.preset = GatewayPreset::Tailscale;
             s.security.gateway.health = GatewayHealth::PolicyReady;
         },
         L::Exposed, {D::RemoteGatewayExposure}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"Custom localhost",
         [](Settings& s) {
             // For a custom gateway the host in the URL decides between local and remote, so
             // localhost gets the same grade as the LocalOnly preset.
             s.security.gateway.preset = GatewayPreset::Custom;
             s.security.gateway.health = GatewayHealth::Reachable;
             s.security.gateway.custom_url = "http://localhost:8080/v1";
         },
         L::Guarded, {D::GatewayLocalSurface}, {A::ApplyBalancedPlan}},
        {"Custom [::1]",
         [](Settings& s) {
             // Health is left at Disabled from the baseline, yet the surface is still reported: an
             // open preset is enough. The IPv6 loopback address has to be recognised inside its
             // brackets.
             s.security.gateway.preset = GatewayPreset::Custom;
             s.security.gateway.custom_url = "https://[::1]:9000";
         },
         L::Guarded, {D::GatewayLocalSurface}, {A::ApplyBalancedPlan}},
        {"Custom LOCALHOST with user info",
         [](Settings& s) {
             s.security.gateway.preset = GatewayPreset::Custom;
             // The host is found behind the user info and compared without regard to case; taking
             // me@LOCALHOST as the host would grade this as remote.
             s.security.gateway.custom_url = "http://me@LOCALHOST:1/";
         },
         L::Guarded, {D::GatewayLocalSurface}, {A::ApplyBalancedPlan}},
        // The shortened IPv4 form is loopback by the WHATWG rules but is read as a host
        // name here, which grades it as remote: the stricter of the two.
        {"Custom 127.1",
         [](Settings& s) {
             s.security.gateway.preset = GatewayPreset::Custom;
             s.security.gateway.custom_url = "http://127.1:8080";
         },
         L::Exposed, {D::RemoteGatewayExposure}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"Custom remote",
         [](Settings& s) {
             s.security.gateway.preset = GatewayPreset::Custom;
             s.security.gateway.custom_url = "https://gw.example.com";
         },
         L::Exposed, {D::RemoteGatewayExposure}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"Custom unparsable", [](Settings& s) {
             s.security.gateway.preset = GatewayPreset::Custom;
             // Without a scheme this is no URL, so no host can be shown to be local and the
             // stricter remote grade applies, although the text says localhost.
             s.security.gateway.custom_url = "localhost";
         },
         L::Exposed, {D::RemoteGatewayExposure}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"full access", [](Settings& s) { s.security.sandbox_mode = "full_access"; }, L::Critical,
         {D::FullAccessSandbox}, {A::LockSafePreset}},
        {"LocalOnly Invalid", [](Settings& s) { local_only(s, GatewayHealth::Invalid); }, L::Critical,
         {D::GatewayInvalid, D::GatewayLocalSurface},
         {A::ApplyBalancedPlan, A::SetLocalGateway, A::CheckGateway, A::RotateToken}},
        {"LocalOnly NeedsAttention", [](Settings& s) { local_only(s, GatewayHealth::NeedsAttention); }, L::Exposed,
         {D::GatewayNeedsAttention, D::GatewayLocalSurface},
         {A::ApplyBalancedPlan, A::SetLocalGateway, A::CheckGateway}},
        {"profile Permissive", [](Settings& s) { s.security.profile = "Permissive"; }, L::Exposed,
         {D::DangerousPolicy}, {A::ApplyBalancedPlan}},
        {"profile ' permissive'", [](Settings& s) { s.security.profile = " permissive"; }, L::Hardened,
         {D::HardenedBaseline}, {}},
        {"both switches",
         [](Settings& s) {
             // The two switches together are Critical but still give one driver. With
             // default_permissive alone, as in the browser row further down, the level stops at
             // Exposed.
             s.security.default_permissive = true;
             s.security.allow_dangerous = true;
         },
         L::Critical, {D::DangerousPolicy}, {A::LockSafePreset}},
        {"bridge local", [](Settings& s) { s.bridge.enabled = true; }, L::Guarded, {D::BridgeLocalSurface}, {}},
        {"bridge blank url", [](Settings& s) {
             // A URL made of spaces counts as unset, so the bridge remains a local surface.
             s.bridge.enabled = true;
             s.bridge.control_plane_url = "  ";
         },
         L::Guarded, {D::BridgeLocalSurface}, {}},
        {"bridge paired",
         [](Settings& s) {
             // A device id is enough to make the bridge remote, even with no control plane URL
             // set.
             s.bridge.enabled = true;
             s.bridge.device_id = "dev";
         },
         L::Exposed, {D::BridgeRemoteExposure}, {A::DisableBridge}},
        {"guard off", [](Settings& s) { s.security.conflict_guard = false; }, L::Exposed,
         {D::ConflictGuardDisabled}, {A::ApplyBalancedPlan}},
        {"browser on", [](Settings& s) { s.security.browser_automation = true; }, L::Hardened,
         {D::HardenedBaseline}, {}},
        {"browser on, default permissive",
         [](Settings& s) {
             // Browser automation is a driver only in combination here: alone it leaves the level
             // at Hardened, as the row above shows, but with permissive defaults it is listed
             // first.
             s.security.browser_automation = true;
             s.security.default_permissive = true;
         },
         L::Exposed, {D::BrowserAutomationExposure, D::DangerousPolicy}, {A::ApplyBalancedPlan}},
        {"scope missing",
         [](Settings& s) {
             // The baseline lists /work, so the directories must be cleared for the scoped sandbox
             // to have no scope. The driver comes without a suggested action.
             s.security.sandbox_mode = "workspace_scoped";
             s.security.scoped_directories.clear();
         },
         L::Guarded, {D::ScopeMissing}, {}},
        {"no credential, three providers",
         [](Settings& s) {
             // A missing credential changes neither level nor drivers; it only suggests OpenAuth,
             // and only while there are providers to sign in to. The next row, with zero
             // providers, suggests nothing.
             s.security.auth_provider_count = 0;
             s.providers = 3;
         },
         L::Hardened, {D::HardenedBaseline}, {A::OpenAuth}},
        {"no credential, no providers",
         [](Settings& s) {
             s.security.auth_provider_count = 0;
             s.providers = 0;
         },
         L::Hardened, {D::HardenedBaseline}, {}},
        {"LocalOnly token absent",
         [](Settings& s) {
             // The absent token adds RotateToken to the actions, while the level and the drivers
             // equal those of the row with a token.
             local_only(s, GatewayHealth::PolicyReady);
             s.security.gateway.auth_token.reset();
         },
         L::Guarded, {D::GatewayLocalSurface}, {A::ApplyBalancedPlan, A::RotateToken}},
        {"proxy with leading space",
         [](Settings& s) {
             // Proxy entries are not forgiven a leading space: this one does not pass for the
             // loopback address and the list counts as weak.
             local_only(s, GatewayHealth::PolicyReady);
             s.security.gateway.trusted_proxies = {" 127.0.0.1"};
         },
         L::Exposed, {D::TrustedProxiesWeak, D::GatewayLocalSurface}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"spaced wildcard",
         [](Settings& s) {
             // One good entry does not make up for the wildcard next to it, and the spaces around
             // the wildcard do not hide it.
             local_only(s, GatewayHealth::PolicyReady);
             s.security.gateway.trusted_proxies = {"127.0.0.1", " 0.0.0.0/0 "};
         },
         L::Exposed, {D::TrustedProxiesWeak, D::GatewayLocalSurface}, {A::ApplyBalancedPlan, A::SetLocalGateway}},
        {"every risk at once",
         [](Settings& s) {
             // More risks are set than are expected back: both lists end after four entries.
             // Bridge, conflict guard, browser and permission drivers fall off the end, as do the
             // actions RotateToken, OpenPermissions and OpenAuth, so the order decides what a user
             // gets to see.
             auto& sec = s.security;
             sec.sandbox_mode = "full_access";
             sec.default_permissive = sec.allow_dangerous = true;
             sec.gateway.preset = GatewayPreset::Tailscale;
             sec.gateway.health = GatewayHealth::NeedsAttention;
             sec.gateway.auth_token.reset();
             sec.conflict_guard = false;
             sec.browser_automation = true;
             sec.permission_decisions.push_back({"ext", "net", true, "t"});
             sec.auth_provider_count = 0;
             s.bridge.enabled = true;
             s.bridge.device_id = "dev";
         },
         L::Critical,
         {D::FullAccessSandbox, D::DangerousPolicy, D::GatewayNeedsAttention, D::RemoteGatewayExposure},
         {A::LockSafePreset, A::SetLocalGateway, A::DisableBridge, A::CheckGateway}},
    };
}

TEST_F(SecurityPosture, EdgeCaseTable) {
    for (const auto& row : edge_rows()) {
        // All rows share the assertions below, so the trace is what tells which row failed.
        SCOPED_TRACE(row.change);
        // A fresh baseline for each row keeps one row's change from leaking into the next.
        Settings s = safe();
        row.apply(s);
        const auto got = assess_security_posture(s.security, s.bridge, s.providers);
        EXPECT_EQ(got.level, row.level);
        EXPECT_EQ(got.drivers, row.drivers);
        EXPECT_EQ(got.primary_driver, row.drivers.front());
        EXPECT_EQ(got.actions, row.actions);
    }
}

TEST_F(SecurityPosture, Ids) {
    // The ids are compared as literal text, so renaming an enumerator must not change the string
    // it maps to.
    EXPECT_EQ(level_id(L::Guarded), "guarded");
    EXPECT_EQ(driver_id(D::ScopeMissing), "scope_missing");
    EXPECT_EQ(driver_id(D::PermissionSurfaceExpanded), "permission_surface_expanded");
    EXPECT_EQ(driver_id(D::BridgeRemoteExposure), "bridge_remote_exposure");
}

}  // namespace
}  // namespace desktop::posture
