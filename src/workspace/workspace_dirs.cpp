/*
 * Walks the path twice: the first pass finds the last ".kivo" component, the second creates and
 * checks one level at a time from there down. Paths without that component go straight to
 * create_directories. The first failure ends the walk, and levels created before it stay.
 */
#include "workspace/workspace_dirs.hpp"

#include <fmt/format.h>

#include "platform/environment.hpp"
#include "platform/file_status.hpp"

namespace workspace {

namespace fs = std::filesystem;

std::expected<void, std::string> make_workspace_dirs(const fs::path& dir) {
    std::optional<std::size_t> kivo_at;
    std::size_t index = 0;
    for (const auto& part : dir) {
        // A later match overwrites an earlier one: for a/.kivo/b/.kivo/c the index ends at 3.
        if (part == ".kivo") kivo_at = index;
        ++index;
    }
    std::error_code ec;
    if (!kivo_at) {
        fs::create_directories(dir, ec);
        if (ec) return std::unexpected(fmt::format("create {}: {}", platform::path_to_utf8(dir), ec.message()));
        return {};
    }
    fs::path current;
    index = 0;
    for (const auto& part : dir) {
        current /= part;
        // Levels above ".kivo" are neither checked nor created here, so they must already exist or
        // create_directory fails.
        if (index++ < *kivo_at) continue;
        const auto status = fs::symlink_status(current, ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            return std::unexpected(fmt::format("create {}: {}", platform::path_to_utf8(current), ec.message()));
        if (!fs::exists(status)) {
            // Created without following anything: a name that appeared meanwhile fails here
            // and is checked below.
            if (!fs::create_directory(current, ec) && ec)
                return std::unexpected(fmt::format("create {}: {}", platform::path_to_utf8(current), ec.message()));
        }
        if (platform::is_link(current))
            return std::unexpected(platform::path_to_utf8(current) + std::string(WRITE_THROUGH_LINK));
        if (!fs::is_directory(fs::symlink_status(current, ec)))
            return std::unexpected(fmt::format("create {}: not a folder", platform::path_to_utf8(current)));
    }
    return {};
}

}  // namespace workspace
