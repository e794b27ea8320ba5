#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "error/error.hpp"

namespace session_store_v2 {

// Holds the process-wide lock of one store directory, keyed by its canonical path,
// so that two opens of the same store in this process (and their index rebuilds
// through the fixed temporary name) never interleave. Other processes are not
// excluded. Released when the object goes away.
class StoreLock {
public:
    // Blocks until the store's lock is free. Fails when the directory cannot be
    // canonicalised (it does not exist).
    static error::Result<StoreLock> acquire(const std::filesystem::path& store_root);

    StoreLock(StoreLock&&) noexcept = default;
    StoreLock& operator=(StoreLock&&) = delete;

private:
    explicit StoreLock(std::shared_ptr<std::mutex> mutex);
    std::shared_ptr<std::mutex> mutex_;
    std::unique_lock<std::mutex> guard_;
};

}  // namespace session_store_v2
