#include <chrono>
#include <filesystem>

#include "desktop/app/snapshot_load.hpp"
#include "platform/file_status.hpp"

namespace desktop {
namespace {

// Sub-millisecond precision matters here: 30.0005 s is already stale.
bool modified_recently(const std::filesystem::path& path, std::int64_t now_ms) {
    const auto status = platform::file_status(path);
    if (!status) return false;
    const auto modified_at = status->modified;
    const auto now = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(now_ms));
    if (modified_at >= now) return true;
    return now - modified_at <= std::chrono::milliseconds(SESSION_INDEX_FRESH_MS);
}

}  // namespace

bool session_index_is_fresh(const session_index::SessionIndex& index, std::int64_t now_ms) {
    std::error_code ec;
    if (!std::filesystem::exists(index.db_path, ec)) return false;
    auto last_sync = session_index::last_sync_epoch_ms(index);
    if (last_sync && *last_sync) {
        // Compared without subtracting the stored value, which another writer may have set
        // to any 64-bit number.
        const std::int64_t t = **last_sync;
        return t <= now_ms && t >= now_ms - SESSION_INDEX_FRESH_MS;
    }
    return modified_recently(index.db_path, now_ms);
}

}  // namespace desktop
