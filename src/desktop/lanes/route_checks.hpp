#pragma once

// Route checks of one agent profile against the saved desktop defaults: is the route
// complete, and does a usable credential back it.

#include <functional>
#include <string>
#include <string_view>

#include "desktop/model/context.hpp"

namespace desktop::lanes {

// Whether a usable credential exists for a (trimmed) provider id.
using CredentialProbe = std::function<bool(std::string_view provider)>;

// The probe of the running process: `desktop::provider_credential_source` finds something.
const CredentialProbe& process_credentials();

// The profile's own provider when its mode is exactly "override" and it has one, else the
// default provider; trimmed either way.
std::string route_provider_id(std::string_view default_provider, const AgentProfileSummary& profile);

// The same rule for the model.
std::string route_model_id(std::string_view default_model, const AgentProfileSummary& profile);

// True when the routed provider or the routed model is empty after trimming.
bool route_incomplete(const DesktopContext& context, const AgentProfileSummary& profile);

// False for an incomplete route; otherwise true when no usable credential backs the
// routed provider.
bool route_auth_gap(const DesktopContext& context, const AgentProfileSummary& profile,
                    const CredentialProbe& has_credential = process_credentials());

// The names the control plane uses for the two checks above.
inline bool route_provider_missing(const DesktopContext& context, const AgentProfileSummary& profile) {
    return route_incomplete(context, profile);
}
inline bool route_lacks_usable_key(const DesktopContext& context, const AgentProfileSummary& profile,
                                   const CredentialProbe& has_credential = process_credentials()) {
    return route_auth_gap(context, profile, has_credential);
}

}  // namespace desktop::lanes
