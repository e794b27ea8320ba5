#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

#include "error/error.hpp"

namespace session {

struct AppendOptions {
    // How long to keep retrying a session file that another writer holds locked.
    std::chrono::milliseconds lock_limit{5000};
};

// Appends `bytes` to the existing session file under an exclusive whole-file lock
// taken without waiting and retried with back-off. Never creates the file. A failed
// write cuts the file back to its length before the append (still under the lock), so
// no torn line is left; an unlock failure after a complete write still counts as
// success (closing the handle releases the lock).
error::Result<void> append_under_file_lock(const std::filesystem::path& path, std::string_view bytes,
                                    const AppendOptions& options = {});

// The pause before retry `attempt` of a lock: between half and all of 10 ms × 2^min(n, 5),
// the jitter taken from the sub-second part of `elapsed`.
std::chrono::milliseconds lock_retry_pause(unsigned attempt, std::chrono::nanoseconds elapsed);

}  // namespace session
