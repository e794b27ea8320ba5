#pragma once

// The lane checks as the views use them: every lane resolves against the desktop defaults
// being edited in Settings (an edited value wins when it is not blank), and credentials come
// from the index the last snapshot load built.

#include <cstdint>
#include <string>

#include "desktop/app/desktop_app.hpp"
#include "desktop/lanes/lane_checks.hpp"
#include "desktop/model/context.hpp"

namespace desktop::views {

// Exactly one holds for every lane, tested in this order.
enum class LaneReadiness : std::uint8_t { RouteGap, AuthGap, KeyReady };

// The desktop default provider and model: the edited value when not blank, else the saved one.
lanes::DefaultRoute edited_default_route(const DesktopApp& app);

// The lane's own provider (model) when its mode is exactly "override" and it has one, even
// a blank one; else the default of `edited_default_route`. Trimmed.
std::string lane_effective_provider(const DesktopApp& app, const AgentProfileSummary& lane);
std::string lane_effective_model(const DesktopApp& app, const AgentProfileSummary& lane);

// The effective provider or model is empty.
bool lane_route_unresolved(const DesktopApp& app, const AgentProfileSummary& lane);
// The route is resolved and no usable credential exists for the effective provider.
bool lane_has_auth_gap(const DesktopApp& app, const AgentProfileSummary& lane);
// The route is resolved and a usable credential exists for the effective provider.
bool lane_key_ready(const DesktopApp& app, const AgentProfileSummary& lane);
LaneReadiness lane_readiness(const DesktopApp& app, const AgentProfileSummary& lane);

// "{provider} / {model}", or "Not configured" / "未配置" exactly when the route is unresolved.
std::string lane_route_label(const DesktopApp& app, const AgentProfileSummary& lane);

}  // namespace desktop::views
