/*
 * Picks the run_task overload for the alternative a task holds, and sorts tasks into long-running
 * and other.
 */
#include "desktop/app/desktop_task.hpp"

namespace desktop {

DesktopMessage run(const DesktopTask& task, Services& services) {
    return std::visit([&](const auto& t) { return run_task(t, services); }, task.as_variant());
}

// An alternative not listed here counts as short, so a new slow task must be added.
bool runs_long(const DesktopTask& task) {
    const auto& v = task.as_variant();
    return std::holds_alternative<PromptTask>(v) || std::holds_alternative<NewSessionTask>(v) ||
           std::holds_alternative<RenameSessionTask>(v) || std::holds_alternative<VerifyRecommendationTask>(v) ||
           std::holds_alternative<OpenPathTask>(v) || std::holds_alternative<SaveSettingsTask>(v);
}

}  // namespace desktop
