#include "session_store_v2/store_lock.hpp"

#include <map>
#include <system_error>

namespace session_store_v2 {

namespace {

// The registry of store locks: one mutex per canonical store path while anyone holds
// or waits for it; entries whose mutex nobody holds any more are dropped lazily.
struct Registry {
    std::mutex guard;
    std::map<std::filesystem::path, std::weak_ptr<std::mutex>> locks;

    std::shared_ptr<std::mutex> mutex_for(const std::filesystem::path& key) {
        std::lock_guard lock(guard);
        std::erase_if(locks, [](const auto& item) { return item.second.expired(); });
        auto& slot = locks[key];
        auto mutex = slot.lock();
        if (!mutex) {
            mutex = std::make_shared<std::mutex>();
            slot = mutex;
        }
        return mutex;
    }
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

StoreLock::StoreLock(std::shared_ptr<std::mutex> mutex) : mutex_(std::move(mutex)), guard_(*mutex_) {}

error::Result<StoreLock> StoreLock::acquire(const std::filesystem::path& store_root) {
    std::error_code ec;
    auto key = std::filesystem::canonical(store_root, ec);
    if (ec) return error::fail(error::from_error_code(ec, store_root));
    return StoreLock(registry().mutex_for(key));
}

}  // namespace session_store_v2
