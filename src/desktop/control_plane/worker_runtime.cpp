/*
 * Builds the worker lanes of one build and carries their history over to the next. Stored entries
 * and tasks are first indexed by profile id, then each lane is derived in two steps: make_worker
 * computes what is shown, and make_entry copies from it what the index keeps. The stored index
 * must be read before the rewrite at the end, since attempts, start times and heartbeats continue
 * from it. Only lanes built here are written, so entries of profiles that are gone drop out.
 */
#include "desktop/control_plane/worker_runtime.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>

#include "desktop/common/relative_time.hpp"
#include "desktop/control_plane/file_write.hpp"
#include "desktop/control_plane/tasks.hpp"
#include "desktop/control_plane/worker_index.hpp"
#include "desktop/lanes/route_checks.hpp"

namespace desktop::control_plane {
namespace {

using Stored = std::unordered_map<std::string, PersistedWorkerRuntimeState>;
using TasksByOwner = std::unordered_map<std::string, const ControlTask*>;

Stored stored_entries(const std::string& path) {
    Stored out;
    auto entries = load_worker_index(path);
    // An unreadable or invalid index counts as empty; the write below replaces it.
    if (!entries) return out;
    // If an id occurs twice, the later entry wins.
    for (auto& entry : *entries) out.insert_or_assign(entry.id, std::move(entry));
    return out;
}

// Picks the most recently updated task for each owner; on equal times the earlier one in the list
// stays. The pointers refer into `tasks`, which must outlive the map.
TasksByOwner current_tasks(const std::vector<ControlTask>& tasks) {
    TasksByOwner out;
    for (const auto& task : tasks) {
        auto [it, inserted] = out.try_emplace(task.owner, &task);
        if (!inserted && task.updated_at_ms > it->second->updated_at_ms) it->second = &task;
    }
    return out;
}

// What a task's status means for its lane, and the attempt number a lane starts with when it first
// meets that task.
struct LaneStatusRule {
    ControlWorkerStatus status;
    std::uint64_t first_attempt;
};

LaneStatusRule lane_rule(ControlTaskStatus status) {
    using T = ControlTaskStatus;
    using W = ControlWorkerStatus;
    switch (status) {
        case T::Running: return {W::Running, 1};
        case T::AwaitingApproval: return {W::NeedsAttention, 0};
        case T::Blocked: return {W::NeedsAttention, 2};
        case T::Verifying: return {W::Healthy, 1};
        case T::Failed: return {W::Blocked, 2};
        default: return {W::Healthy, 0};
    }
}

bool is_active(ControlWorkerStatus status) {
    return status == ControlWorkerStatus::Running || status == ControlWorkerStatus::NeedsAttention ||
           status == ControlWorkerStatus::Blocked;
}

std::uint64_t saturating_inc(std::uint64_t n) { return n == std::numeric_limits<std::uint64_t>::max() ? n : n + 1; }

// Counts attempts across builds. The same task counts up only when it is failing and the lane
// status differs from the stored one, so a failure that persists over many builds is counted once.
// A lane stored as running with count 1 whose task becomes blocked goes to 2, and stays at 2 on
// the next build because the new status is already stored.
std::uint64_t attempt_count(const ControlTask* task, const PersistedWorkerRuntimeState* stored,
                            ControlWorkerStatus status, std::uint64_t max_attempts) {
    if (!task) return 0;
    // A missing stored task id also compares as different.
    if (!stored || stored->task_id != task->id) return lane_rule(task->status).first_attempt;
    std::uint64_t count = std::max<std::uint64_t>(stored->attempt_count, 1);
    const bool failing = task->status == ControlTaskStatus::Blocked || task->status == ControlTaskStatus::Failed;
    if (failing && stored->status != stored_text(status)) count = saturating_inc(count);
    // The limit may have dropped from 3 to 2 since the last build, in which case a stored 3
    // becomes 2.
    return std::min(count, max_attempts);
}

// One lane and what the index keeps of it.
struct Lane {
    ControlWorker worker;
    PersistedWorkerRuntimeState entry;
};

// What one lane is built from: its profile, its current task and its stored entry.
struct LaneSources {
    const AgentProfileSummary& profile;
    const ControlTask* task;
    const PersistedWorkerRuntimeState* stored;
};

// Active lanes show the update time of their task, inactive ones the heartbeat stored earlier. An
// active lane without a task, such as one blocked for a missing credential, shows no activity.
std::string heartbeat_label(const LaneSources& in, bool active, std::int64_t now, const LocalTimeFormat& local_time) {
    std::optional<std::int64_t> at;
    if (active && in.task) at = in.task->updated_at_ms;
    else if (!active && in.stored) at = in.stored->heartbeat_at_ms;
    return at ? "Recent activity " + format_relative_time(*at, now, local_time) : std::string("No recent activity");
}

ControlWorker make_worker(const LaneSources& in, const DesktopContext& context, RuntimeHeartbeat heartbeat,
                          std::int64_t now, const BuildEnvironment& env) {
    const auto provider = lanes::route_provider_id(context.defaults.default_provider, in.profile);
    const auto model = lanes::route_model_id(context.defaults.default_model, in.profile);
    ControlWorker w;
    w.id = in.profile.id;
    w.agent_name = in.profile.display_name;
    w.runtime_label =
        !provider.empty() && !model.empty() ? fmt::format("{} / {}", provider, model) : "Route unresolved";
    // A provider without a credential blocks the lane whatever its task says, even when it has
    // none. An empty provider is not probed.
    if (!provider.empty() && !env.has_credential(provider)) w.status = ControlWorkerStatus::Blocked;
    else w.status = in.task ? lane_rule(in.task->status).status : ControlWorkerStatus::Idle;
    w.max_attempts = heartbeat == RuntimeHeartbeat::Blocked ? 2 : 3;
    // Needs the final status and limit, so both are set above.
    w.attempt_count = attempt_count(in.task, in.stored, w.status, w.max_attempts);
    w.heartbeat_label = heartbeat_label(in, is_active(w.status), now, env.format_local_time);
    if (in.task) w.reflection = reflection_text(in.task->status);
    else if (in.stored) w.reflection = in.stored->reflection;
    else w.reflection = "Keep this worker parked until a task needs a route.";
    w.task_title = in.task ? in.task->title : "No active task";
    return w;
}

PersistedWorkerRuntimeState make_entry(const LaneSources& in, const ControlWorker& w, std::int64_t now) {
    const ControlTask* task = in.task;
    const PersistedWorkerRuntimeState* stored = in.stored;
    PersistedWorkerRuntimeState e;
    e.id = w.id;
    e.agent_name = w.agent_name;
    e.runtime_label = w.runtime_label;
    e.status = stored_text(w.status);
    e.task_id = task ? std::optional(task->id) : std::nullopt;
    e.task_title = task ? std::optional(task->title) : std::nullopt;
    if (is_active(w.status)) {
        // The stored start is kept so that an active lane does not restart its clock at each
        // build; a lane that is not active stores none.
        if (stored && stored->started_at_ms) e.started_at_ms = stored->started_at_ms;
        else if (task) e.started_at_ms = task->updated_at_ms;
    }
    // Without a task the last known heartbeat is carried forward, so an idle lane can still show
    // it.
    e.heartbeat_at_ms = task ? std::optional(task->updated_at_ms) : stored ? stored->heartbeat_at_ms : std::nullopt;
    e.attempt_count = w.attempt_count;
    e.max_attempts = w.max_attempts;
    e.reflection = w.reflection;
    e.last_transition_at_ms = task ? task->updated_at_ms : now;
    return e;
}

}  // namespace

std::vector<ControlWorker> sync_worker_runtime(const std::vector<ControlTask>& tasks, const DesktopContext& context,
                                               RuntimeHeartbeat heartbeat, const BuildEnvironment& env) {
    const auto& path = context.control_plane_workers_path;
    const Stored stored = path.empty() ? Stored{} : stored_entries(path);
    const TasksByOwner by_owner = current_tasks(tasks);
    const std::int64_t now = env.now_ms();

    std::vector<Lane> lanes;
    // The cut is made in profile order, before sorting, so names do not decide which lanes are
    // kept.
    const std::size_t count = std::min(context.agent_profiles.size(), kMaxWorkerLanes);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& profile = context.agent_profiles[i];
        auto task = by_owner.find(profile.id);
        auto entry = stored.find(profile.id);
        const LaneSources sources{profile, task == by_owner.end() ? nullptr : task->second,
                                  entry == stored.end() ? nullptr : &entry->second};
        auto worker = make_worker(sources, context, heartbeat, now, env);
        // Reads the worker, so it must run before the move below.
        auto persisted = make_entry(sources, worker, now);
        lanes.push_back({std::move(worker), std::move(persisted)});
    }
    // Stable, so lanes with equal names stay in profile order.
    std::ranges::stable_sort(lanes, [](const Lane& a, const Lane& b) { return a.worker.agent_name < b.worker.agent_name; });

    std::vector<ControlWorker> workers;
    PersistedWorkerRuntimeIndex index{std::string(kWorkerRuntimeSchema), env.now_ms(), {}};
    for (auto& lane : lanes) {
        workers.push_back(std::move(lane.worker));
        index.workers.push_back(std::move(lane.entry));
    }
    // A failed write leaves the previous index in place; the next build writes again.
    if (!path.empty()) (void)write_control_file(path, serialize_worker_index(index));
    return workers;
}

}  // namespace desktop::control_plane
