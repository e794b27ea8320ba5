// Task kinds whose features are not built yet: each ends at once with its result message
// carrying a failure text, so nothing waits on it. A feature that arrives replaces its runner
// here with its own file.

#include <string>

#include "desktop/app/desktop_task.hpp"

namespace desktop {
namespace {

std::unexpected<std::string> not_available(std::string_view what) {
    return std::unexpected(std::string(what) + " is not available in this build");
}

}  // namespace

DesktopMessage run_task(const VerifyRecommendationTask&, Services&) {
    return VerificationRecommendationLoaded{not_available("The verification recommendation")};
}

}  // namespace desktop
