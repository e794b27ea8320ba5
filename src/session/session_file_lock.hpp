#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

#include "error/error.hpp"
#include "platform/file.hpp"
#include "session/disk_mark.hpp"

namespace session {

struct AppendOptions {
    // How long to keep retrying a session file that another writer holds locked.
    std::chrono::milliseconds lock_limit{5000};
};

// Opens the existing session file and takes its exclusive whole-file lock, without
// waiting and retried with back-off. A file replaced while we waited (a rewrite renamed
// a new one over it) is opened again, so the lock always covers the file the path
// names. Fails with the open's Io error when the file is missing.
error::Result<platform::File> lock_session_file(const std::filesystem::path& path, const AppendOptions& options = {});

// Appends `bytes` to the existing session file under its lock. Never creates the
// file. A failed write cuts the file back to its length before the append (still under
// the lock), so no torn line is left; an unlock failure after a complete write still
// counts as success (closing the handle releases the lock). Gives where the bytes went.
error::Result<AppendedAt> append_under_file_lock(const std::filesystem::path& path, std::string_view bytes,
                                                 const AppendOptions& options = {});

// The pause before retry `attempt` of a lock: between half and all of 10 ms × 2^min(n, 5),
// the jitter taken from the sub-second part of `elapsed`.
std::chrono::milliseconds lock_retry_pause(unsigned attempt, std::chrono::nanoseconds elapsed);

}  // namespace session
