/*
 * Builds a desktop snapshot one section at a time, with earlier results feeding later steps: the
 * session rows give the previews, rows and context give the runtime status, and all of these go
 * into the control plane. The shorter overloads fill in defaults, a fresh credential lookup or an
 * empty preview list, and forward towards the longest one, which does the work. The machine
 * observation starts before the first step and is collected in the runtime step, so its wait
 * overlaps the file reads.
 */
#include "desktop/snapshot/collect_sections.hpp"

#include "desktop/context/credential_source.hpp"
#include "desktop/snapshot/control_plane_step.hpp"
#include "desktop/snapshot/runtime_status.hpp"
#include "desktop/snapshot/session_rows.hpp"
#include "desktop/snapshot/usage_telemetry.hpp"
#include "desktop/snapshot/workbench.hpp"

namespace desktop {
namespace {

// Runs one step, adding its duration to `timings` when there are any.
template <class F>
auto timed(SectionTimings* timings, SectionStep step, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    auto result = body();
    // Adds rather than assigns, so one SectionTimings passed to several collections holds their
    // sum. A body that throws leaves its step's time unchanged.
    if (timings) (*timings)[step] += std::chrono::steady_clock::now() - start;
    return result;
}

// The clock is optional in the environment; without one, the times taken here are 0.
std::int64_t now_of(const LoadEnvironment& env) { return env.now_ms ? env.now_ms() : 0; }

}  // namespace

std::string_view section_step_name(SectionStep step) {
    // Indexed by the enum value, so the names must keep the order of SectionStep.
    static constexpr std::array<std::string_view, kSectionStepCount> kNames{
        "totals", "telemetry", "workspaces", "session_rows", "previews", "runtime", "control_plane", "workbench"};
    return kNames[static_cast<std::size_t>(step)];
}

DesktopSnapshot collect_snapshot_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                          const LoadEnvironment& env, SectionTimings* timings) {
    return collect_snapshot_sections(rows, std::move(context), env, std::make_shared<CredentialLookup>(env), timings);
}

DesktopSnapshot collect_snapshot_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                          const LoadEnvironment& env, const std::shared_ptr<CredentialLookup>& credentials,
                                          SectionTimings* timings) {
    return collect_snapshot_sections(rows, std::move(context), env, credentials, std::span<const std::string>{}, timings);
}

DesktopSnapshot collect_snapshot_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                          const LoadEnvironment& env, const std::shared_ptr<CredentialLookup>& credentials,
                                          std::span<const std::string> also_preview, SectionTimings* timings) {
    // The process list and the network probes take time of their own: they run while the
    // session files are read, and the runtime step waits for them.
    PendingObservation observation(env);
    DesktopSnapshot snapshot;
    snapshot.stats = timed(timings, SectionStep::Totals, [&] { return session_totals(rows); });
    snapshot.stats.usage = timed(timings, SectionStep::Telemetry, [&] { return collect_usage_telemetry(rows); });
    snapshot.workspaces = timed(timings, SectionStep::Workspaces, [&] { return workspace_aggregates(rows); });
    // One reading serves both the rows and the previews, so their relative times are measured from
    // the same moment.
    const auto now = now_of(env);
    snapshot.sessions = timed(timings, SectionStep::SessionRows, [&] { return build_session_rows(rows, now, env.format_local_time); });
    snapshot.previews = timed(timings, SectionStep::Previews, [&] {
        return collect_previews(snapshot.sessions, now, env.format_local_time, also_preview);
    });
    snapshot.runtime = timed(timings, SectionStep::Runtime, [&] {
        const auto observed = observation.take();
        // The clock is read again because take may have waited for the probes, which would leave
        // the earlier reading behind.
        return runtime_status_from(snapshot.sessions, context, observed, *credentials, now_of(env));
    });
    snapshot.control = timed(timings, SectionStep::ControlPlane, [&] {
        return build_control_plane(snapshot.sessions, snapshot.previews, context, snapshot.runtime, env, credentials);
    });
    // Read after the build, so the task records it wrote appear in this load.
    snapshot.workbench = timed(timings, SectionStep::Workbench, [&] { return collect_workbench(context); });
    snapshot.collected_at_ms = now_of(env);
    // Moved last, because the runtime, control-plane and workbench steps still read the context.
    snapshot.context = std::move(context);
    return snapshot;
}

DesktopSnapshot DesktopSnapshot::collect_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                                  const LoadEnvironment& env) {
    return collect_snapshot_sections(rows, std::move(context), env);
}

}  // namespace desktop
