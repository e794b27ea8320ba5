/*
 * Derives a complete control-plane snapshot and writes its files along the way. Readiness and
 * tasks are built first; evidence, approvals and worker lanes follow from the tasks, and triage
 * draws on those results. Transcript evidence is written into the artifact library and the library
 * is then read back as the artifact list, with the transcript evidence itself as the fallback. The
 * overloads that take a load environment only choose the clock and credential lookup before
 * calling the main one.
 */
#include "desktop/control_plane/build.hpp"

#include <algorithm>
#include <filesystem>

#include "desktop/control_plane/approvals.hpp"
#include "desktop/control_plane/evidence.hpp"
#include "desktop/control_plane/load_guard.hpp"
#include "desktop/control_plane/readiness.hpp"
#include "desktop/control_plane/route.hpp"
#include "desktop/control_plane/state_file.hpp"
#include "desktop/control_plane/task_records.hpp"
#include "desktop/control_plane/triage.hpp"
#include "desktop/control_plane/worker_runtime.hpp"
#include "desktop/posture/security_posture.hpp"
#include "desktop/common/path_text.hpp"
#include "platform/environment.hpp"
#include "workspace/artifact_library.hpp"

namespace desktop::control_plane {
namespace {

// Joins the lists in task order. Unlike the library list, the result is not sorted by time.
std::vector<ControlArtifact> flatten(const std::vector<std::vector<ControlArtifact>>& per_task) {
    std::vector<ControlArtifact> out;
    for (const auto& list : per_task) out.insert(out.end(), list.begin(), list.end());
    return out;
}

// Whether the active system's id is its own: an id made up while reading the settings
// changes on every load and would leave a new record folder behind each time.
bool active_id_is_stored(const DesktopContext& context) {
    // Looks for a synthesized system with the active id, so an active id that matches no listed
    // system also counts as stored.
    return std::ranges::none_of(context.systems, [&](const SystemSummary& s) {
        return s.id == context.active_system_id && s.id_synthesized;
    });
}

// Steps 9 to 11: the task records, then the library as it stands after them; nullopt when
// a record cannot be written or the library cannot be listed.
std::optional<std::vector<ControlArtifact>> library_evidence(const std::vector<ControlTask>& tasks,
                                                             const std::vector<std::vector<ControlArtifact>>& evidence,
                                                             const DesktopContext& context,
                                                             const BuildEnvironment& env) {
    // Stops before anything is written, and the caller then falls back to the transcript evidence.
    if (!active_id_is_stored(context)) return std::nullopt;
    const auto library = platform::path_from_utf8(context.cwd) / ".kivo" / "artifacts";
    // The records are written before the listing so that the list can include the ones from this
    // build.
    if (!write_task_records({tasks, evidence, library, context.active_system_id}, env)) return std::nullopt;
    auto records = workspace::list_artifacts(library, context.active_system_id);
    if (!records) return std::nullopt;
    std::vector<ControlArtifact> out;
    out.reserve(records->size());
    // A record's location is rebuilt from its id: "r1" gives the file "r1.json" in the folder of
    // the active system.
    const auto folder = library / platform::path_from_utf8(context.active_system_id);
    for (const auto& record : *records)
        out.push_back(library_artifact(record, path_text(folder / platform::path_from_utf8(record.id + ".json"))));
    sort_artifacts(out);
    return out;
}

}  // namespace

ControlPlaneSnapshot build(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                           const DesktopContext& context, const RuntimeStatus& runtime, const BuildEnvironment& env) {
    // Taken before any work and released on return, so the worker, record and state writes below
    // all happen under it. If the calling thread already holds a guard, this one does not lock
    // again.
    const SnapshotLoadGuard guard;
    // Counted once so that readiness and approvals work from the same numbers.
    const SkillTrustCounts skills = count_skill_trust(context);
    const DefaultRoute route = resolve_default_route(context);
    const auto posture = posture::assess_security_posture(context.security, context.local_bridge,
                                                          runtime.total_provider_count);
    ControlPlaneSnapshot out;
    out.readiness = build_readiness({context, runtime, route, skills, posture}, env);
    out.tasks = build_tasks(rows, previews, route, env);
    // The lists match out.tasks by position, so the tasks must not be reordered or removed before
    // library_evidence has used both.
    const auto evidence = transcript_artifacts(out.tasks, previews);
    out.approvals = build_approvals(out.tasks, context, skills);
    out.workers = sync_worker_runtime(out.tasks, context, runtime.heartbeat, env);
    // Runs after the four parts it reads are filled in. The artifacts are still empty at this
    // point and are not among its inputs.
    out.triage = derive_triage(
        gather_triage_inputs(out.readiness, out.tasks, out.approvals, out.workers, context, runtime, env));
    auto library = library_evidence(out.tasks, evidence, context, env);
    // Only a missing result selects the fallback. A library that was listed and holds no records
    // gives an empty artifact list, even if there is transcript evidence.
    out.artifacts = library ? std::move(*library) : flatten(evidence);
    // The state file is a record for other tools; a failed write changes nothing here.
    (void)persist(context, out, env.now_ms());
    return out;
}

ControlPlaneSnapshot build(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                           const DesktopContext& context, const RuntimeStatus& runtime, const LoadEnvironment& load) {
    // Creates a new credential lookup for this build alone.
    return build(rows, previews, context, runtime, BuildEnvironment::from_load(load));
}

ControlPlaneSnapshot build(const std::vector<SessionRow>& rows, const PreviewMap& previews,
                           const DesktopContext& context, const RuntimeStatus& runtime, const LoadEnvironment& load,
                           std::shared_ptr<CredentialLookup> credentials) {
    // Uses the caller's lookup, so answers it already holds serve this build too.
    return build(rows, previews, context, runtime, BuildEnvironment::from_load(load, std::move(credentials)));
}

}  // namespace desktop::control_plane
