#pragma once

// Grades how far the saved security, gateway and local bridge settings open the machine,
// names the risks behind the grade and proposes up to four remedies. Pure: no I/O, no state.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "desktop/model/context.hpp"
#include "desktop/model/security_state.hpp"

namespace desktop::posture {

enum class SecurityPostureLevel : std::uint8_t { Hardened, Guarded, Exposed, Critical };

enum class SecurityRiskDriver : std::uint8_t {
    HardenedBaseline,
    GatewayInvalid,
    FullAccessSandbox,
    DangerousPolicy,
    GatewayNeedsAttention,
    RemoteGatewayExposure,
    GatewayLocalSurface,
    BridgeRemoteExposure,
    BridgeLocalSurface,
    ConflictGuardDisabled,
    BrowserAutomationExposure,
    ScopeMissing,
    TrustedProxiesWeak,
    PermissionSurfaceExpanded,
};

enum class SecurityPostureAction : std::uint8_t {
    LockSafePreset,
    ApplyBalancedPlan,
    DisableBridge,
    SetLocalGateway,
    CheckGateway,
    RotateToken,
    OpenPermissions,
    OpenAuth,
};

struct SecurityPostureAssessment {
    SecurityPostureLevel level = SecurityPostureLevel::Hardened;
    SecurityRiskDriver primary_driver = SecurityRiskDriver::HardenedBaseline;
    std::vector<SecurityRiskDriver> drivers;   // 1 to 4, the primary first
    std::vector<SecurityPostureAction> actions;  // 0 to 4, in display order

    bool operator==(const SecurityPostureAssessment&) const = default;
};

// "hardened", "guarded", "exposed", "critical".
std::string_view level_id(SecurityPostureLevel level);

// "hardened_baseline" … "permission_surface_expanded".
std::string_view driver_id(SecurityRiskDriver driver);

// The grade of the saved settings; `provider_count` is the number of providers the
// runtime counted (it only decides whether a missing credential store is worth a remedy).
SecurityPostureAssessment assess_security_posture(const SecurityState& security, const LocalBridgeState& bridge,
                                                  std::uint64_t provider_count);

}  // namespace desktop::posture
