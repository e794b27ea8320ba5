#include "desktop/control_plane/file_write.hpp"

#include <filesystem>

#include "desktop/common/atomic_write.hpp"
#include "platform/environment.hpp"
#include "workspace/workspace_dirs.hpp"

namespace desktop::control_plane {

std::expected<void, std::string> write_control_file(const std::string& path, std::string_view bytes) {
    const auto target = platform::path_from_utf8(path);
    // The workspace's .kivo folders may be links a repository planted; never write through one.
    if (target.has_parent_path())
        if (auto made = workspace::make_workspace_dirs(target.parent_path()); !made) return made;
    return settings::write_file_atomically(target, bytes);
}

}  // namespace desktop::control_plane
