#pragma once

#include <chrono>
#include <filesystem>

#include "platform/file.hpp"
#include "error/error.hpp"

namespace config {

// The lock file beside auth.json that every reader and writer of auth.json (this
// program and the agent) takes: shared to read, exclusive to replace the file.

// How long a load or save waits for the lock unless its caller bounds it further.
inline constexpr std::chrono::milliseconds kLockTimeout = std::chrono::seconds(30);

// auth.json's file name followed by ".lock", in the same directory; only an
// extension that is not valid UTF-8 is replaced by "lock" instead.
std::filesystem::path lock_file_path(const std::filesystem::path& auth_path);

// Creates the lock file's directory (`Error::Io` on failure) and opens the lock file
// for reading and writing, creating it empty when missing (`Error::Auth`
// "auth lock file: {}"). Never writes to it.
error::Result<platform::File> open_lock_file(const std::filesystem::path& auth_path);

// The pause after refusal number `refusals` (from 0): d + (s mod (d + 1)) ms with
// d = 5 ms × 2^min(refusals, 5) and s the sub-second nanoseconds of `elapsed`.
std::chrono::milliseconds backoff_pause(unsigned refusals, std::chrono::nanoseconds elapsed);

enum class LockMode { Shared, Exclusive };

// A held whole-file lock on auth.json's lock file; released (a failed unlock is
// ignored) and closed when the object goes away.
class AuthLock {
public:
    AuthLock(AuthLock&&) noexcept = default;
    AuthLock& operator=(AuthLock&&) = delete;
    ~AuthLock();

    // Opens the lock file and requests the lock without waiting, retrying after
    // `backoff_pause` until it is granted or `timeout` has passed (then `Error::Auth`
    // "Timed out waiting for auth lock"). Other lock failures: `Error::Auth`
    // "Failed to shared-lock auth file: {}" / "Failed to lock auth file: {}".
    // Blocks the calling thread while it waits.
    static error::Result<AuthLock> acquire(const std::filesystem::path& auth_path, LockMode mode,
                                    std::chrono::milliseconds timeout = kLockTimeout);

private:
    explicit AuthLock(platform::File file) : file_(std::move(file)) {}
    platform::File file_;
};

}  // namespace config
