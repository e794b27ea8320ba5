#pragma once

#include "desktop/app/update_result.hpp"

// The verification recommendation shown by the Settings tab.

namespace desktop {

UpdateResult handle(DesktopApp& app, RequestVerificationRecommendation message);
UpdateResult handle(DesktopApp& app, VerificationRecommendationLoaded message);
UpdateResult handle(DesktopApp& app, WorkspaceTrustLoaded message);
UpdateResult handle(DesktopApp& app, TrustWorkspace message);
UpdateResult handle(DesktopApp& app, DismissWorkspaceTrust message);

// Starts loading the recommendation, or, while a load runs, asks for one more when it ends:
// at most one helper runs and one waits.
UpdateResult start_verification(DesktopApp& app);

}  // namespace desktop
