#pragma once

#include "desktop/app/update_result.hpp"

// The every-turn read of the selected session's transcript.

namespace desktop {

UpdateResult handle(DesktopApp& app, TranscriptLoaded message);

}  // namespace desktop
