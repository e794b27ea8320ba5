/*
 * Implements file status, modification times and links with POSIX calls. Errors carry the path
 * concerned, and only is_link looks at a link itself instead of following it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

#include "platform/file_status.hpp"

namespace platform {

std::expected<FileStatus, error::IoError> file_status(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(last_io_error().at(path));
    FileStatus status;
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    // st_size also has a value for folders, which FileStatus promises to report as 0.
    status.size = status.regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    status.modified = FileTime(std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    return status;
}

std::expected<void, error::IoError> set_file_modified(const std::filesystem::path& path, FileTime time) {
    const auto since_epoch = time.time_since_epoch();
    // floor rather than a plain cast, because the nanoseconds must not be negative: -0.5 s becomes
    // -1 s plus 500,000,000 ns.
    auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    // Access time stays as it is.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds.count()), static_cast<long>(rest.count())}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return std::unexpected(last_io_error().at(path));
    return {};
}

bool is_link(const std::filesystem::path& path) {
    // lstat, since stat would describe the link's target.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::expected<std::filesystem::path, error::IoError> resolved_path(const std::filesystem::path& path) {
    std::error_code ec;
    // canonical needs the path to exist, so a missing file is an error here.
    auto resolved = std::filesystem::canonical(path, ec);
    if (ec) return std::unexpected(io_error_from_error_code(ec).at(path));
    return resolved;
}

std::expected<void, error::IoError> create_symbolic_link(const std::filesystem::path& target,
                                                         const std::filesystem::path& link) {
    // The target is stored as given, without a check that it exists; a relative one is resolved
    // from the link's folder. An existing `link` is not replaced but gives an error.
    if (::symlink(target.c_str(), link.c_str()) != 0) return std::unexpected(last_io_error().at(link));
    return {};
}

}  // namespace platform
