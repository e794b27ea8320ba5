#pragma once

#include <string>

#include "desktop/app/defaults_checks.hpp"
#include "desktop/app/desktop_app.hpp"
#include "desktop/model/control_plane.hpp"

namespace desktop::views {

// The state of the desktop default route being edited: tone Ready (usable), Attention
// (unsaved edits) or Blocked, and the sentence that says why.
struct RouteNotice {
    ReadinessState tone = ReadinessState::Blocked;
    std::string text;
    bool operator==(const RouteNotice&) const = default;
};

// The first of eight rules that applies: missing provider, missing model, an invalid API URL,
// a missing gateway URL the preset requires, unsaved edits, a usable credential, else a
// missing key.
RouteNotice route_validation_notice(const DesktopApp& app, const settings::EditedRoute& route);
RouteNotice route_validation_notice(const DesktopApp& app);

// "{provider} / {model}" of the route new sessions use, or "Not configured".
std::string main_route_label(const DesktopApp& app);

}  // namespace desktop::views
