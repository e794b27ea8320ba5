/*
 * Appends bytes to a session file under an exclusive lock, polling for the lock until a time
 * limit. append_under_file_lock first gets a locked handle that is known to be the file now at the
 * path. It then finds the end, writes there and returns the file's identity, the written range and
 * a digest.
 */
#include "session/session_file_lock.hpp"
#include "platform/environment.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <thread>

#include "platform/content_digest.hpp"
#include "platform/file.hpp"

namespace session {

// The base doubles from 5 ms up to 160 ms at attempt 5, and the elapsed time adds up to the same
// again, so that waiters drift apart. Attempt 1 with 12 ns elapsed gives 10 + 12 % 11 = 11 ms.
std::chrono::milliseconds lock_retry_pause(unsigned attempt, std::chrono::nanoseconds elapsed) {
    const std::uint64_t half = 5ull << std::min(attempt, 5u);
    const auto sub_second = static_cast<std::uint64_t>(elapsed.count() % 1'000'000'000);
    return std::chrono::milliseconds(half + sub_second % (half + 1));
}

error::Result<platform::File> lock_session_file(const std::filesystem::path& path, const AppendOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    unsigned attempt = 0;
    for (;;) {
        // Opened anew in each round, because a handle to a replaced file never becomes the new
        // one.
        auto file = platform::File::open(path, platform::OpenMode::ReadWrite);
        if (!file) return error::fail(error::Error::io(file.error()));
        for (;;) {
            auto locked = file->try_lock_exclusive();
            if (!locked)
                return error::fail(error::Error::session(
                    fmt::format("Failed to lock session file {}: {}", platform::path_to_utf8(path), locked.error().message())));
            if (*locked) break;
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // Tested after a failed try, so even a limit of zero gets one attempt. A pause is not
            // shortened to the time left and can overrun the limit.
            if (elapsed >= options.lock_limit)
                return error::fail(
                    error::Error::session(fmt::format("Timed out waiting for session file lock: {}", platform::path_to_utf8(path))));
            std::this_thread::sleep_for(lock_retry_pause(attempt, elapsed));
            attempt = std::min(attempt + 1, 32u);
        }
        // Asked only with the lock held, since the file may be swapped between opening and
        // locking.
        auto same = file->is_file_at(path);
        if (!same) return error::fail(error::Error::io(same.error()));
        if (*same) return std::move(*file);
        // Replaced (or removed) while we waited: the lock guards a file nobody reads.
        if (std::chrono::steady_clock::now() - start >= options.lock_limit)
            return error::fail(
                error::Error::session(fmt::format("Timed out waiting for session file lock: {}", platform::path_to_utf8(path))));
    }
}

error::Result<AppendedAt> append_under_file_lock(const std::filesystem::path& path, std::string_view bytes,
                                                 const AppendOptions& options) {
    auto file = lock_session_file(path, options);
    if (!file) return error::fail(file.error());
    auto id = file->id();
    if (!id) return error::fail(error::Error::io(id.error()));
    // Remember where the file ended so a failed write can be undone.
    auto length = file->size();
    if (!length) return error::fail(error::Error::io(length.error()));
    // The end was measured under the lock, so another writer that honours the lock cannot move it
    // before the write.
    if (auto r = file->seek(*length); !r) return error::fail(error::Error::io(r.error()));
    if (auto r = file->write_all(bytes); !r) {
        (void)file->truncate(*length);
        // Reports the write's own error, whether or not the truncation worked.
        return error::fail(error::Error::io(r.error()));
    }
    // The bytes are complete; if unlocking fails, closing releases the lock.
    (void)file->unlock();
    // Appending 20 bytes to a file of 100 gives the range 100 to 120; the digest covers just those
    // 20 bytes.
    return AppendedAt{*id, *length, *length + bytes.size(), platform::content_digest({bytes})};
}

}  // namespace session
