#pragma once

#include "desktop/app/update_result.hpp"

// The verification recommendation shown by the Settings tab.

namespace desktop {

UpdateResult handle(DesktopApp& app, RequestVerificationRecommendation message);
UpdateResult handle(DesktopApp& app, VerificationRecommendationLoaded message);

// Starts loading the recommendation, or, while a load runs, asks for one more when it ends:
// at most one helper runs and one waits.
UpdateResult start_verification(DesktopApp& app);

}  // namespace desktop
