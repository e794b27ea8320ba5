/*
 * Builds artifact records from the tasks of a build and writes them to the artifact library.
 * write_task_records goes through the tasks once; for each one that qualifies, task_record fills a
 * record whose id comes from session_slug and whose times come from record_time_text. The set of
 * ids already used is the state carried from one task to the next, and it lasts for a single call.
 */
#include "desktop/control_plane/task_records.hpp"

#include <chrono>
#include <set>

#include <fmt/format.h>

#include "workspace/artifact_library.hpp"

namespace desktop::control_plane {
namespace {

// Compares character ranges directly, so the result does not depend on the locale and negative
// char values are handled, which std::isalnum does not promise.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

workspace::ArtifactStatus record_status(ControlTaskStatus status) {
    using S = workspace::ArtifactStatus;
    switch (status) {
        case ControlTaskStatus::AwaitingApproval:
        case ControlTaskStatus::Verifying: return S::ReadyForReview;
        case ControlTaskStatus::Completed:
        case ControlTaskStatus::Archived: return S::Complete;
        // Failed lands here too: such a task gets a Draft record, while its exact status stays
        // readable in the decisions and tags.
        default: return S::Draft;
    }
}

constexpr std::size_t kMaxEvidenceEntries = 4;

}  // namespace

std::string session_slug(std::string_view session_id) {
    std::string out;
    bool pending_gap = false;
    for (char c : session_id) {
        // Bytes of a multi-byte character are never ASCII, so each character gives one gap.
        if (!is_ascii_alnum(c)) {
            pending_gap = true;
            continue;
        }
        // The gap is written when the next kept character arrives, which drops separators at both
        // ends: "--ab//c-" gives "ab_c". An id without ASCII letters or digits gives an empty
        // slug.
        if (pending_gap && !out.empty()) out.push_back('_');
        pending_gap = false;
        out.push_back(c);
    }
    return out;
}

std::string record_time_text(std::int64_t unix_ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> at{milliseconds(unix_ms < 0 ? 0 : unix_ms)};
    // The clamp above keeps the time of day from mixing with dates before 1970. For 90061001 ms
    // the day is 1970-01-02 and the rest is 01:01:01.001.
    const auto day = floor<days>(at);
    const year_month_day ymd{day};
    const hh_mm_ss time{at - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()), time.hours().count(), time.minutes().count(), time.seconds().count(),
                       time.subseconds().count());
}

bool task_qualifies(const ControlTask& task) {
    using S = ControlTaskStatus;
    return task.artifact_count > 0 || task.status == S::AwaitingApproval || task.status == S::Verifying ||
           task.status == S::Completed || task.status == S::Failed;
}

workspace::Artifact task_record(const ControlTask& task, const std::vector<ControlArtifact>& evidence,
                                std::string_view system_id, std::string record_time) {
    const std::string status(stored_text(task.status));
    workspace::Artifact r;
    r.id = fmt::format("desktop_task_{}", session_slug(task.session_id));
    r.system_id = std::string(system_id);
    r.task_summary = task.title;
    r.artifact_type = "varnock_operator_task";
    r.schema = "varnock_operator_task";
    r.session_id = task.session_id;
    r.execution_target = "local";
    r.status = record_status(task.status);
    // Copied here and moved on the next line, so these two must keep their order. Both fields get
    // the time passed in; the creation time of an earlier record is not looked up.
    r.created_at = record_time;
    r.updated_at = std::move(record_time);
    r.inputs = {{"workspace", task.workspace},
                {"owner", task.owner},
                {"runtime", task.runtime_label},
                {"priority", task.priority}};
    r.decisions = {{"status", status},
                   {"next_action", task.next_action},
                   {"blocked_reason", task.blocked_reason.value_or("none")},
                   {"acceptance", task.acceptance_criteria}};
    r.deliverables = {{"Session thread", std::nullopt, task.session_path, true},
                      {"Workspace", std::nullopt, task.workspace_path, true}};
    // Keeps the first four entries in their given order; of six, the last two are dropped.
    for (std::size_t i = 0; i < std::min(evidence.size(), kMaxEvidenceEntries); ++i)
        r.evidence.push_back({std::string(stored_text(evidence[i].kind)), evidence[i].summary});
    r.tags = {"desktop", status, task.owner};
    return r;
}

bool write_task_records(const TaskRecordsRequest& request, const BuildEnvironment& env) {
    // Gives the reference below something lasting to bind to when a task has no evidence entry.
    static const std::vector<ControlArtifact> kNoEvidence;
    std::set<std::string> written;
    for (std::size_t i = 0; i < request.tasks.size(); ++i) {
        const auto& task = request.tasks[i];
        if (!task_qualifies(task)) continue;
        // Evidence is matched by position, not by session id, so both vectors must be in the same
        // order.
        const auto& evidence = i < request.evidence.size() ? request.evidence[i] : kNoEvidence;
        auto record = task_record(task, evidence, request.system_id, record_time_text(env.now_ms()));
        // Never replace a record this build wrote for another session.
        if (!written.insert(record.id).second) continue;
        // Records written before a failure stay in place; there is no rollback.
        if (!workspace::write_artifact(request.library, record)) return false;
    }
    return true;
}

}  // namespace desktop::control_plane
