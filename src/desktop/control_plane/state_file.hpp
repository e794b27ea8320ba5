#pragma once

// operator-console.json: the last build's triage, readiness checks, tasks, worker lanes
// and approvals, with every enumeration as its stored text. Written on every build, never
// read back.

#include <cstdint>
#include <expected>
#include <string>

#include "desktop/model/snapshot.hpp"

namespace desktop::control_plane {

inline constexpr std::string_view kControlPlaneSchema = "varnock.desktop.control_plane.v1";

// The document, indented by two spaces, without a final line feed.
std::string serialize_control_plane_state(const ControlPlaneSnapshot& snapshot, std::string_view system_id,
                                          std::int64_t generated_at_ms);

// Writes the document to `context.control_plane_state_path`.
std::expected<void, std::string> persist(const DesktopContext& context, const ControlPlaneSnapshot& snapshot,
                                         std::int64_t now_ms);

}  // namespace desktop::control_plane
