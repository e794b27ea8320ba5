#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.hpp"

namespace platform {

std::expected<File, error::IoError> File::open_regular(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is cleared
    // again once the file is known to be regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_io_error());
    File file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(last_io_error());
    if (!S_ISREG(st.st_mode)) return std::unexpected(error::IoError::described("not a regular file"));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return std::unexpected(last_io_error());
    return file;
}

}  // namespace platform
