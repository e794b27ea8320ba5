#include "desktop/common/atomic_write.hpp"

#include <fmt/format.h>

#include "desktop/common/path_text.hpp"
#include "platform/file.hpp"

namespace desktop::settings {
namespace {

std::string os_error_text(const std::error_code& ec) {
    return error::IoError::from_error_code(ec).message();
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    if (!target.has_relative_path() || !target.has_filename())
        return std::unexpected(fmt::format("{} has no parent directory", path_text(target)));
    // A bare file name lives in the current directory.
    const auto parent = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return std::unexpected(fmt::format("create {}: {}", path_text(parent), os_error_text(ec)));

    const std::string prefix = ".tmp_" + path_text(target.filename());
    auto temp = platform::create_temp_file(parent, prefix);
    if (!temp) {
        return std::unexpected(
            fmt::format("write {}: {}", path_text(parent / prefix), temp.error().message()));
    }
    auto discard = [&](std::string text) {
        (void)temp->file.close();
        std::error_code ignored;
        std::filesystem::remove(temp->path, ignored);
        return std::unexpected(std::move(text));
    };
    const auto temp_text = path_text(temp->path);
    if (auto r = temp->file.write_all(bytes); !r)
        return discard(fmt::format("write {}: {}", temp_text, r.error().message()));
    if (auto r = temp->file.sync(); !r) return discard(fmt::format("write {}: {}", temp_text, r.error().message()));
    if (auto r = temp->file.close(); !r) return discard(fmt::format("write {}: {}", temp_text, r.error().message()));
    if (auto r = platform::rename_replace(temp->path, target); !r) {
        return discard(
            fmt::format("rename {} to {}: {}", temp_text, path_text(target), r.error().message()));
    }
    platform::sync_directory(parent);
    return {};
}

}  // namespace desktop::settings
