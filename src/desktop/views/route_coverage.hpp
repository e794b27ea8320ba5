#pragma once

// Coverage and debt of the channel bindings, counted over the binding list on every pass.

#include <cstddef>

#include "desktop/app/desktop_app.hpp"

namespace desktop::views {

struct RouteCoverage {
    std::size_t enabled = 0;
    std::size_t ready = 0;
    std::size_t send_only = 0;
    std::size_t partial = 0;
    std::size_t needs_setup = 0;
    std::size_t platforms = 0;      // distinct platform texts
    std::size_t staffed_lanes = 0;  // distinct profiles some binding targets
    std::size_t missing_lanes = 0;  // bindings whose target profile does not exist
    std::size_t auth_gaps = 0;      // per binding, of its target lane
    std::size_t route_gaps = 0;     // per binding, of its target lane

    std::size_t route_debt() const { return missing_lanes + needs_setup + auth_gaps + route_gaps; }
    bool operator==(const RouteCoverage&) const = default;
};

RouteCoverage route_coverage(const DesktopApp& app);

}  // namespace desktop::views
