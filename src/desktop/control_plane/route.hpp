#pragma once

// Values derived once per build and shared by its steps.

#include <cstdint>
#include <string>

#include "desktop/model/context.hpp"

namespace desktop::control_plane {

// The route of the starter profile (else the first profile, else the defaults), kept
// untrimmed; every use trims.
struct DefaultRoute {
    std::string provider;
    std::string model;
};

DefaultRoute resolve_default_route(const DesktopContext& context);

struct SkillTrustCounts {
    std::uint64_t trusted = 0;
    std::uint64_t review = 0;
    std::uint64_t risky = 0;
    std::uint64_t total = 0;
};

SkillTrustCounts count_skill_trust(const DesktopContext& context);

}  // namespace desktop::control_plane
