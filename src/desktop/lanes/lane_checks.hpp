#pragma once

// The checks of one agent lane against a given default route: which provider and model it
// resolves to, whether that route is complete, and whether a usable credential backs it.
// The route checks of the control plane pass the saved defaults; the views pass the values
// being edited in Settings over the saved ones.

#include <optional>
#include <string>

#include "desktop/lanes/route_checks.hpp"
#include "desktop/model/context.hpp"

namespace desktop::lanes {

// The desktop default route a following lane takes (each part already chosen and trimmed).
struct DefaultRoute {
    std::string provider;
    std::string model;
    bool operator==(const DefaultRoute&) const = default;
};

// The saved defaults of the context, trimmed.
DefaultRoute saved_default_route(const DesktopContext& context);

// True when the lane's effective provider, or else its effective model, is empty.
bool lane_route_unresolved(const DefaultRoute& defaults, const AgentProfileSummary& lane);

// False for an unresolved route; otherwise true when no usable credential backs the
// effective provider.
bool lane_has_auth_gap(const DefaultRoute& defaults, const AgentProfileSummary& lane,
                       const CredentialProbe& has_credential);

// "{provider} / {model}" of a resolved route; none when it is unresolved.
std::optional<std::string> lane_route_text(const DefaultRoute& defaults, const AgentProfileSummary& lane);

}  // namespace desktop::lanes
