/*
 * Adds two small helpers on top of the per-system status calls.
 */
#include "platform/file_status.hpp"

namespace platform {

std::int64_t epoch_ms(FileTime time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

bool exists_or_is_link(const std::filesystem::path& path) {
    std::error_code ec;
    // status follows links and finds nothing behind a dangling one, so is_link must look at the
    // path itself.
    return std::filesystem::exists(std::filesystem::status(path, ec)) || is_link(path);
}

}  // namespace platform
