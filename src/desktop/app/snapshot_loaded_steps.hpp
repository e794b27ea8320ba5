#pragma once

#include "desktop/app/update_result.hpp"

namespace desktop {

// The end of a reload, once the new snapshot, drafts, selection and transcript are in place:
// follows an awaited or running prompt, serves the prompt queue, or reloads the verification
// recommendation; returns the task that continues.
UpdateResult continue_after_reload(DesktopApp& app);

}  // namespace desktop
