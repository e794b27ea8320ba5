#pragma once

// The evidence list: artifacts read from the recent tasks' transcripts, and the records of
// the active system's artifact library.

#include <filesystem>
#include <string_view>
#include <vector>

#include "desktop/control_plane/tasks.hpp"
#include "workspace/artifact.hpp"

namespace desktop::control_plane {

// Transcript evidence covers this many tasks, with at most this many turns each.
inline constexpr std::size_t kEvidenceTasks = 6;
inline constexpr std::size_t kEvidenceTurnsPerTask = 3;

// Kind of the evidence a turn with this role label and content gives.
ControlArtifactKind transcript_kind(std::string_view role_label, std::string_view content);

// Whether that evidence counts: failed on an error word in the content, pending for a
// plain transcript, verified otherwise.
ControlArtifactState transcript_state(ControlArtifactKind kind, std::string_view content);

// The transcript artifacts of the first six tasks, one list per task position (latest turn
// first), so that tasks sharing an id text keep their own evidence.
std::vector<std::vector<ControlArtifact>> transcript_artifacts(const std::vector<ControlTask>& tasks,
                                                               const PreviewMap& previews);

// One control artifact for a library record stored at `uri`.
ControlArtifact library_artifact(const workspace::Artifact& record, std::string uri);

// Stable sort by `created_at_label`, byte-wise, largest first.
void sort_artifacts(std::vector<ControlArtifact>& list);

}  // namespace desktop::control_plane
