#pragma once

// What waits on a human: tasks awaiting approval, then three standing conditions.

#include <optional>
#include <vector>

#include "desktop/control_plane/route.hpp"
#include "desktop/model/context.hpp"
#include "desktop/model/control_plane.hpp"

namespace desktop::control_plane {

// Advances `it` past the next task awaiting approval and returns that task's approval;
// nullopt (with `it` at `end`) when no such task is left.
template <class It>
std::optional<ControlApproval> next_approval_from_tasks(It& it, It end);

ControlApproval approval_for_task(const ControlTask& task);

// The task approvals in task order, then the fixed ones whose conditions hold.
std::vector<ControlApproval> build_approvals(const std::vector<ControlTask>& tasks, const DesktopContext& context,
                                             const SkillTrustCounts& skills);

template <class It>
std::optional<ControlApproval> next_approval_from_tasks(It& it, It end) {
    for (; it != end; ++it) {
        if (it->status == ControlTaskStatus::AwaitingApproval) return approval_for_task(*it++);
    }
    return std::nullopt;
}

}  // namespace desktop::control_plane
