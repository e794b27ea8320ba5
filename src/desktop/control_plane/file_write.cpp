#include "desktop/control_plane/file_write.hpp"

#include <filesystem>

#include "desktop/common/atomic_write.hpp"
#include "platform/environment.hpp"

namespace desktop::control_plane {

std::expected<void, std::string> write_control_file(const std::string& path, std::string_view bytes) {
    return settings::write_file_atomically(platform::path_from_utf8(path), bytes);
}

}  // namespace desktop::control_plane
