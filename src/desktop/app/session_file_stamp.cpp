#include "desktop/app/session_file_stamp.hpp"

#include "platform/environment.hpp"
#include "platform/file_status.hpp"

namespace desktop {

std::optional<std::pair<std::uint64_t, std::int64_t>> session_file_stamp(const std::string& path) {
    const auto status = platform::file_status(platform::path_from_utf8(path));
    if (!status) return std::nullopt;
    return std::pair{status->size, static_cast<std::int64_t>(status->modified.time_since_epoch().count())};
}

}  // namespace desktop
