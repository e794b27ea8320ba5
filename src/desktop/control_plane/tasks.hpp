#pragma once

// One task per recent session: status, priority, texts and evidence count.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/control_plane/route.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::control_plane {

using PreviewMap = std::unordered_map<std::string, SessionConversationPreview>;

// At most this many session rows become tasks.
inline constexpr std::size_t kMaxTasks = 10;

// What the status cascade looks at for one row.
struct StatusSignals {
    std::int64_t age_ms = 0;
    // The trimmed task provider is not empty and has no usable credential.
    bool provider_lacks_key = false;
    std::string_view thread_text;  // lower-cased
    const SessionConversationPreview* preview = nullptr;
    std::uint64_t message_count = 0;
};

ControlTaskStatus derive_task_status(const StatusSignals& signals);

// "High" up to one hour old (also in the future), "Active" up to eight hours, else "Normal".
std::string_view task_priority(std::int64_t priority_age_ms);

std::string_view next_action_text(ControlTaskStatus status);

// The reflection a worker lane shows for its task's status (the next action text).
inline std::string_view reflection_text(ControlTaskStatus status) { return next_action_text(status); }

// Whether a preview turn counts as evidence: its role label contains "Tool" or is exactly
// "Assistant", "Summary" or "Bash".
bool is_evidence_turn(std::string_view role_label);

// The tasks of the first ten rows, newest first.
std::vector<ControlTask> build_tasks(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                                     const DefaultRoute& route, const BuildEnvironment& env);

// Stable insertion sort by `updated_at_ms`, largest first.
void sort_tasks_by_recency(std::vector<ControlTask>& tasks);

}  // namespace desktop::control_plane
