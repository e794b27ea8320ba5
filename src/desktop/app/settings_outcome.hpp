#pragma once

// How update reports a settings editor's outcome and reloads after a save.

#include <string>

#include "desktop/app/composer_update.hpp"
#include "desktop/app/update_result.hpp"
#include "desktop/settings/save_outcome.hpp"

namespace desktop {

// After a successful save: a reload, or, while one runs, one more reload once it ends, so
// the snapshot shown last never predates the save.
UpdateResult reload_after_save(DesktopApp& app);

// Failure: the error, no task. Success: the text and a reload.
UpdateResult outcome_handling(DesktopApp& app, settings::SaveOutcome outcome);

// As outcome_handling, and the defaults feedback becomes a copy of the status line.
UpdateResult defaults_outcome_handling(DesktopApp& app, settings::SaveOutcome outcome);

}  // namespace desktop
