#pragma once

// One artifact record per notable task, named after the task's session and rewritten whole
// on every build.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/control_plane/environment.hpp"
#include "desktop/model/control_plane.hpp"
#include "workspace/artifact.hpp"

namespace desktop::control_plane {

// ASCII letters and digits kept, every run of other characters one "_", none at the ends.
std::string session_slug(std::string_view session_id);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC; times before the epoch give the epoch.
std::string record_time_text(std::int64_t unix_ms);

// Whether a task gets a record: it has evidence, or it awaits approval, is verifying,
// completed or failed.
bool task_qualifies(const ControlTask& task);

workspace::Artifact task_record(const ControlTask& task, const std::vector<ControlArtifact>& evidence,
                                std::string_view system_id, std::string record_time);

struct TaskRecordsRequest {
    const std::vector<ControlTask>& tasks;
    // Transcript evidence per task position (shorter than `tasks` is fine).
    const std::vector<std::vector<ControlArtifact>>& evidence;
    std::filesystem::path library;  // `.kivo/artifacts` of the workspace
    std::string_view system_id;
};

// Writes the records of the qualifying tasks in task order. Stops at the first failure and
// returns false then. A task whose record name was already written in this call (another
// session that slugs the same way) is skipped, and the tasks after it still get theirs.
bool write_task_records(const TaskRecordsRequest& request, const BuildEnvironment& env);

}  // namespace desktop::control_plane
