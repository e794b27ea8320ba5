#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The providers the desktop depends on (saved default, onboarding, systems, agent overrides,
// session history), each with its catalogue kind, route and credential state.

namespace desktop::views {

struct FleetRow {
    std::string key;                    // the catalogue id, else the provider text, trimmed
    std::string name;                   // the catalogue's display name, else the key
    std::vector<std::string> surfaces;  // where the provider is used, in byte order
    std::string kind_label;
    std::string route_text;
    std::string env_text;
    bool auth_ready = false;
    bool operator==(const FleetRow&) const = default;
};

// The first `limit` providers in key (byte) order.
std::vector<FleetRow> provider_fleet_rows(const DesktopApp& app, std::size_t limit = SIZE_MAX);

// The "Provider fleet" field with a card for each of the first six rows; none without rows.
std::optional<Element> view_provider_fleet(const DesktopApp& app);

}  // namespace desktop::views
