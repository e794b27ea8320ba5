#pragma once

// The section collector: every section of a snapshot, in a fixed order of steps.

#include <array>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "desktop/context/credential_source.hpp"
#include "desktop/context/load_environment.hpp"
#include "desktop/model/snapshot.hpp"
#include "session_index/session_index.hpp"

namespace desktop {

// The collector's steps, in the order they run.
enum class SectionStep {
    Totals,
    Telemetry,
    Workspaces,
    SessionRows,
    Previews,
    Runtime,
    ControlPlane,
    Workbench,
};
inline constexpr std::size_t kSectionStepCount = 8;

std::string_view section_step_name(SectionStep step);

// How long each step of one collection took.
struct SectionTimings {
    std::array<std::chrono::nanoseconds, kSectionStepCount> steps{};
    std::chrono::nanoseconds& operator[](SectionStep s) { return steps[static_cast<std::size_t>(s)]; }
    std::chrono::nanoseconds operator[](SectionStep s) const { return steps[static_cast<std::size_t>(s)]; }
};

// DesktopSnapshot::collect_sections, reporting the time of each step into `timings`
// when given.
DesktopSnapshot collect_snapshot_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                          const LoadEnvironment& env, SectionTimings* timings = nullptr);

// The same, asking the load's shared lookup every credential question, so that auth.json
// is read once for the whole load.
DesktopSnapshot collect_snapshot_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                          const LoadEnvironment& env, const std::shared_ptr<CredentialLookup>& credentials,
                                          SectionTimings* timings = nullptr);

// The same, also previewing the sessions in `also_preview` that the first rows leave out
// (the ones the window follows: the selected, the awaited and the running session).
DesktopSnapshot collect_snapshot_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                          const LoadEnvironment& env, const std::shared_ptr<CredentialLookup>& credentials,
                                          std::span<const std::string> also_preview, SectionTimings* timings = nullptr);

}  // namespace desktop
