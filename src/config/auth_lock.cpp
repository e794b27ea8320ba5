/*
 * Coordinates access to auth.json through a separate lock file, using non-blocking attempts with
 * growing pauses. Acquiring opens that file once and repeats the attempt on the same handle until
 * it is granted, fails or times out. On success the open file moves into the returned lock object,
 * whose destructor unlocks it.
 */
#include "config/auth_lock.hpp"
#include "platform/environment.hpp"

#include <algorithm>
#include <thread>

#include <fmt/format.h>


namespace config {

namespace {

// Owner-only: a lock file others could open would let them hold the lock.
constexpr unsigned kLockFileMode = 0600;

std::string lock_failure(LockMode mode, const error::IoError& e) {
    return mode == LockMode::Shared ? fmt::format("Failed to shared-lock auth file: {}", e.message())
                                    : fmt::format("Failed to lock auth file: {}", e.message());
}

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& auth_path) {
    const auto name = auth_path.filename();
    // For auth.json the extension is valid text, so the full name stays and the result is
    // auth.json.lock.
    const auto extension = name.extension();
    // Built from the native name: the rest of it need not be valid Unicode either.
    auto lock_name = !extension.empty() && !platform::path_to_utf8_exact(extension) ? name.stem() : name;
    lock_name += ".lock";
    return auth_path.parent_path() / lock_name;
}

error::Result<platform::File> open_lock_file(const std::filesystem::path& auth_path) {
    const auto lock_path = lock_file_path(auth_path);
    if (const auto dir = lock_path.parent_path(); !dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return error::fail(error::from_error_code(ec, dir));
    }
    auto file = platform::File::open(lock_path, platform::OpenMode::CreateOrOpen, kLockFileMode);
    if (!file) return error::fail(error::Error::auth(fmt::format("auth lock file: {}", file.error().message())));
    return std::move(*file);
}

std::chrono::milliseconds backoff_pause(unsigned refusals, std::chrono::nanoseconds elapsed) {
    // Capping the shift at 5 makes d run 5, 10, 20, 40, 80, then stay at 160.
    const std::int64_t d = std::int64_t{5} << std::min(refusals, 5u);
    // The nanoseconds act as jitter of 0 to d ms, so waiting processes drift apart: one refusal
    // and 7 ns elapsed give 10 + 7 % 11 = 17 ms. A negative time counts as 0, or its remainder
    // could shorten the pause.
    const std::int64_t nanos = elapsed.count() < 0 ? 0 : elapsed.count() % 1'000'000'000;
    return std::chrono::milliseconds(d + nanos % (d + 1));
}

AuthLock::~AuthLock() {
    if (file_.is_open()) (void)file_.unlock();
}

error::Result<AuthLock> AuthLock::acquire(const std::filesystem::path& auth_path, LockMode mode,
                                   std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    auto file = open_lock_file(auth_path);
    if (!file) return error::fail(std::move(file.error()));
    const auto start = Clock::now();
    // The cap keeps the count from wrapping to 0, which would bring back the short pauses.
    for (unsigned refusals = 0;; refusals = std::min(refusals + 1, 1000u)) {
        auto granted = mode == LockMode::Shared ? file->try_lock_shared() : file->try_lock_exclusive();
        if (!granted) return error::fail(error::Error::auth(lock_failure(mode, granted.error())));
        if (*granted) return AuthLock(std::move(*file));
        const auto elapsed = Clock::now() - start;
        // Tested after the attempt, so even a zero timeout tries once.
        if (elapsed >= timeout) return error::fail(error::Error::auth("Timed out waiting for auth lock"));
        // A caller's short bound is honoured: never sleep past it, then try once more.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(timeout - elapsed);
        // Rounding up turns 0.4 ms left into a 1 ms sleep; rounding down would give 0 and spin.
        std::this_thread::sleep_for(std::min(backoff_pause(refusals, elapsed), remaining));
    }
}

}  // namespace config
