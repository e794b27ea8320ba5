#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_status.hpp"

namespace platform {

std::expected<FileStatus, error::IoError> file_status(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(last_io_error().at(path));
    FileStatus status;
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.size = status.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.modified = FileTime(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    return status;
}

bool is_link(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::expected<std::filesystem::path, error::IoError> resolved_path(const std::filesystem::path& path) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(path, ec);
    if (ec) return std::unexpected(io_error_from_error_code(ec).at(path));
    return resolved;
}

std::expected<void, error::IoError> create_symbolic_link(const std::filesystem::path& target,
                                                         const std::filesystem::path& link) {
    if (::symlink(target.c_str(), link.c_str()) != 0) return std::unexpected(last_io_error().at(link));
    return {};
}

}  // namespace platform
