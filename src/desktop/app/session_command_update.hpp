#pragma once

#include "desktop/app/update_result.hpp"

// The session header: renaming the selected session and starting a fresh (or branched) one.

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateSessionName message);
UpdateResult handle(DesktopApp& app, SaveSessionName message);
UpdateResult handle(DesktopApp& app, SessionNameFinished message);
UpdateResult handle(DesktopApp& app, CreateFreshSession message);
UpdateResult handle(DesktopApp& app, FreshSessionFinished message);

}  // namespace desktop
