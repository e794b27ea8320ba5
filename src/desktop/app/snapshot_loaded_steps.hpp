#pragma once

#include <string>
#include <vector>

#include "desktop/app/session_file_facts.hpp"
#include "desktop/app/update_result.hpp"

namespace desktop {

// Delayed reloads spent waiting for an accepted prompt to appear before it is given up.
inline constexpr std::uint8_t AWAITED_RELOAD_LIMIT = 6;
// Polls of a running session that saw its file unchanged, with no live run of this desktop
// on it, before the polling stops.
inline constexpr std::uint8_t RUNNING_POLL_UNCHANGED_LIMIT = 3;

// The end of a reload, once the new snapshot, drafts, selection and transcript are in place:
// follows an awaited or running prompt, serves the prompt queue, or reloads the verification
// recommendation; returns the task that continues. `live_sessions` are the sessions of the
// agent runs still going when the snapshot was loaded, `files` what the reload saw of the
// session files.
UpdateResult continue_after_reload(DesktopApp& app, const std::vector<std::string>& live_sessions,
                                   const SessionFileFacts& files);

}  // namespace desktop
