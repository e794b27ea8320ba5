/*
 * Turns recent session rows into tasks. build_tasks takes the leading rows, and build_task joins
 * each one with its preview, gathers the signals and lets derive_task_status choose a status. That
 * status then decides the next action, the blocked reason and the acceptance text, so it has to be
 * set before them. A final sort puts the most recently active task first.
 */
#include "desktop/control_plane/tasks.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/common/tail_chars.hpp"
#include "desktop/control_plane/thread_text.hpp"

namespace desktop::control_plane {
namespace {

// All in milliseconds, like the ages they are compared with: kHour is 3600000 and kWeek is
// 604800000.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kWeek = 7 * 24 * kHour;

// Plain, case-sensitive substring search: the text must already be lower-case, and "confirm" also
// matches inside "unconfirmed".
bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
    for (auto needle : needles)
        if (haystack.find(needle) != std::string_view::npos) return true;
    return false;
}

// `value` trimmed when present and not blank.
std::optional<std::string> present(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    auto trimmed = desktop::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::string runtime_label(const SessionRow& row, const SessionConversationPreview* preview,
                          const DefaultRoute& route) {
    auto label = [](const std::optional<std::string>& provider, const std::optional<std::string>& model) {
        auto p = present(provider);
        auto m = present(model);
        return p && m ? std::optional(fmt::format("{} / {}", *p, *m)) : std::nullopt;
    };
    // Provider and model are taken as a pair from one source. A row with a provider but no model
    // is passed over in favour of the preview, then the route, so names from different sources are
    // not mixed.
    if (auto l = label(row.provider, row.model)) return *l;
    if (preview)
        if (auto l = label(preview->provider, preview->model)) return *l;
    if (auto l = label(route.provider, route.model)) return *l;
    return "Route unresolved";
}

std::string task_provider(const SessionRow& row, const SessionConversationPreview* preview,
                          const DefaultRoute& route) {
    // Unlike runtime_label, this needs no model, and a provider that is present but blank ends the
    // search with an empty string.
    if (row.provider) return std::string(desktop::trim(*row.provider));
    if (preview && preview->provider) return std::string(desktop::trim(*preview->provider));
    return std::string(desktop::trim(route.provider));
}

std::optional<std::string> blocked_reason(ControlTaskStatus status, const std::string& provider,
                                          const BuildEnvironment& env) {
    switch (status) {
        case ControlTaskStatus::Failed:
            return "The recent thread contains a failure signal and needs recovery handling.";
        case ControlTaskStatus::AwaitingApproval:
            return "A user or operator confirmation is referenced in the live thread.";
        case ControlTaskStatus::Blocked:
            // derive_task_status gives Blocked solely for a named provider without a credential,
            // so a blocked task from build_task gets this text unless the credential turns up
            // between the two lookups.
            if (provider.empty() || !env.has_credential(provider))
                return "The routed provider is missing a usable API key.";
            return "The task is blocked by policy or environment readiness.";
        default: return std::nullopt;
    }
}

std::string acceptance_criteria(ControlTaskStatus status, std::uint64_t artifact_count) {
    switch (status) {
        case ControlTaskStatus::Running:
            return "Keep a tool log, decision note, or test result attached to the active run.";
        case ControlTaskStatus::Verifying: return "Attach a verified artifact before marking the task done.";
        case ControlTaskStatus::Completed:
        case ControlTaskStatus::Archived:
            // Without evidence, a completed or archived task falls through to the general text
            // below.
            if (artifact_count > 0) return "Completion is acceptable because the thread already has retained evidence.";
            break;
        default: break;
    }
    return "Every task should leave an artifact, a next action, and a recoverable run state.";
}

std::uint64_t evidence_turns(const SessionConversationPreview* preview) {
    if (!preview) return 0;
    std::uint64_t count = 0;
    for (const auto& turn : preview->turns)
        if (is_evidence_turn(turn.role_label)) ++count;
    return count;
}

ControlTask build_task(const SessionRow& row, const PreviewMap& previews, const DefaultRoute& route,
                       std::int64_t priority_now, const BuildEnvironment& env) {
    // Previews are keyed by session path, not by session id. A row without one has empty thread
    // text and no evidence.
    auto found = previews.find(row.path);
    const SessionConversationPreview* preview = found == previews.end() ? nullptr : &found->second;
    const std::string thread = preview ? thread_text(*preview) : std::string();
    const std::string provider = task_provider(row, preview, route);

    StatusSignals signals;
    // The age uses a fresh clock reading per row, whereas the priority below uses the single
    // reading that build_tasks took for all rows.
    signals.age_ms = saturating_sub(env.now_ms(), row.last_active_ms);
    signals.provider_lacks_key = !provider.empty() && !env.has_credential(provider);
    // A view into the local string above, which must stay alive and unchanged while the signals
    // are in use.
    signals.thread_text = thread;
    signals.preview = preview;
    signals.message_count = row.message_count;

    ControlTask task;
    task.id = fmt::format("task-{}", views::tail_chars(row.id));
    task.session_id = row.id;
    task.session_path = row.path;
    task.workspace_path = row.cwd;
    task.title = row.title;
    task.workspace = path_display_name(row.cwd, row.cwd);
    task.owner = row.agent_profile_id.value_or("main");
    task.runtime_label = runtime_label(row, preview, route);
    task.status = derive_task_status(signals);
    task.priority = task_priority(saturating_sub(priority_now, row.last_active_ms));
    task.next_action = next_action_text(task.status);
    task.blocked_reason = blocked_reason(task.status, provider, env);
    // Must come before the acceptance text, which depends on this count.
    task.artifact_count = evidence_turns(preview);
    task.acceptance_criteria = acceptance_criteria(task.status, task.artifact_count);
    task.updated_at_ms = row.last_active_ms;
    return task;
}

}  // namespace

ControlTaskStatus derive_task_status(const StatusSignals& s) {
    using S = ControlTaskStatus;
    // The first match wins, so the order below is the rule: an old session is archived even if its
    // provider lacks a key. Exactly one week is not yet old enough; one millisecond more is.
    if (s.age_ms >= kWeek + 1) return S::Archived;
    if (s.provider_lacks_key) return S::Blocked;
    // A word anywhere in the preview counts, role labels included. A thread with both "approval"
    // and "failed" awaits approval, because this test comes first.
    if (contains_any(s.thread_text, {"approve", "approval", "confirm", "permission", "human"})) return S::AwaitingApproval;
    if (contains_any(s.thread_text, {"error", "failed", "failure", "denied"})) return S::Failed;
    if (contains_any(s.thread_text, {"invalid"})) return S::Failed;
    if (!s.preview || s.preview->user_turns == 0) return S::Intake;
    if (s.preview->assistant_turns == 0) return S::Clarifying;
    if (s.preview->tool_turns == 0 && s.message_count < 5) return S::Planned;
    // Here the assistant has answered, and there are tool turns or at least five messages. With
    // tool turns, an age of 10 minutes gives Running, 2 hours Verifying and 4 hours Completed;
    // without them, 2 hours gives Ready. A time in the future has a negative age and counts as
    // Running.
    if (s.age_ms <= 15 * kMinute) return S::Running;
    if (s.preview->tool_turns == 0) return S::Ready;
    if (s.age_ms <= 3 * kHour) return S::Verifying;
    return S::Completed;
}

std::string_view task_priority(std::int64_t priority_age_ms) {
    // The added millisecond makes the limit inclusive: 3600000 is still "High", 3600001 is
    // "Active".
    if (priority_age_ms < kHour + 1) return "High";
    if (priority_age_ms < 8 * kHour + 1) return "Active";
    return "Normal";
}

std::string_view next_action_text(ControlTaskStatus status) {
    // Indexed by the numeric value of the status, without a range check, so the texts must follow
    // the order of the enumerators and a new status needs its own entry.
    constexpr std::array<std::string_view, 11> texts{
        "Add the first concrete task brief",
        "Resolve missing requirements before planning",
        "Promote the plan into an executable run",
        "Assign a worker and start execution",
        "Monitor the live run and keep evidence flowing",
        "Collect the pending human approval",
        "Repair the route, policy, or environment blocker",
        "Review artifacts and decide pass or retry",
        "Archive or hand off the completed outcome",
        "Triage the failure and attempt structured recovery",
        "Resume only if the goal becomes active again",
    };
    return texts[static_cast<std::size_t>(status)];
}

bool is_evidence_turn(std::string_view role_label) {
    // Works on the label as displayed, not on the lower-cased thread text: "Tool result" matches,
    // "tool result" does not.
    return role_label.find("Tool") != std::string_view::npos || role_label == "Assistant" ||
           role_label == "Summary" || role_label == "Bash";
}

std::vector<ControlTask> build_tasks(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                                     const DefaultRoute& route, const BuildEnvironment& env) {
    std::vector<ControlTask> tasks;
    const std::int64_t priority_now = env.now_ms();
    // The cut comes before the sort, so the order of the incoming rows decides which sessions
    // appear; a newer one in eleventh place is left out.
    const std::size_t count = std::min(rows.size(), kMaxTasks);
    tasks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) tasks.push_back(build_task(rows[i], previews, route, priority_now, env));
    sort_tasks_by_recency(tasks);
    return tasks;
}

void sort_tasks_by_recency(std::vector<ControlTask>& tasks) {
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        // The strict comparison keeps equal times in their incoming order: A at 5, B at 9 and C at
        // 9 become B, C, A. The work grows with the square of the length, which is small for the
        // list built above.
        for (std::size_t j = i; j > 0 && tasks[j - 1].updated_at_ms < tasks[j].updated_at_ms; --j)
            std::swap(tasks[j - 1], tasks[j]);
    }
}

}  // namespace desktop::control_plane
