#pragma once

#include "desktop/app/update_result.hpp"

// The verification recommendation shown by the Settings tab.

namespace desktop {

UpdateResult handle(DesktopApp& app, RequestVerificationRecommendation message);
UpdateResult handle(DesktopApp& app, VerificationRecommendationLoaded message);

}  // namespace desktop
