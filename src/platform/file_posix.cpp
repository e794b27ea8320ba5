/*
 * Implements the file layer with POSIX calls on a descriptor kept in File::handle_, where a
 * negative value means nothing is open. File::open sets the handle up: it opens without blocking,
 * accepts only regular files and restores blocking mode before the other methods use it. Failures
 * come back as IoError values built from errno, so last_io_error must run before another call can
 * change it. For replacing a file, create_temp_beside makes a neighbour through create_temp_file,
 * rename_replace can move it into place and sync_directory can then flush the rename.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/file.hpp"
#include "platform/file_internal.hpp"

namespace platform {

namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

int flags_for(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read: return O_RDONLY;
        case OpenMode::ReadWrite: return O_RDWR;
        case OpenMode::Append: return O_WRONLY | O_APPEND;
        case OpenMode::CreateOrOpen: return O_RDWR | O_CREAT;
        // O_EXCL makes the existence check and the creation one step, and it refuses a symbolic
        // link at the path, even a dangling one.
        case OpenMode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
        case OpenMode::Truncate: return O_WRONLY | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

}  // namespace

std::expected<File, error::IoError> File::open(const std::filesystem::path& path, OpenMode mode, unsigned mode_bits) {
    // Opened without blocking (a FIFO with no writer would wait forever), checked to be
    // a regular file, then switched back to blocking I/O.
    const int fd = ::open(path.c_str(), flags_for(mode) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          static_cast<mode_t>(mode_bits));
    if (fd < 0) {
        // A FIFO opened for writing without a reader.
        if (errno == ENXIO) return std::unexpected(not_regular_file_error(path));
        return std::unexpected(last_io_error());
    }
    // From here on file owns fd, so each early return below closes it, after the error has been
    // built from errno.
    File file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(last_io_error());
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular_file_error(path));
    // The other status flags are read and written back, so that O_APPEND survives when O_NONBLOCK
    // is removed.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(last_io_error());
    return file;
}

std::expected<FileHead, error::IoError> read_file_head(const std::filesystem::path& path, std::size_t limit, char until) {
    // As File::open, but O_NONBLOCK stays on: regular files, the only ones read, ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::unexpected(errno == ENXIO ? not_regular_file_error(path) : last_io_error());
    // Closes the descriptor on every way out, since no File owns it here.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(last_io_error());
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular_file_error(path));
    FileHead head;
    // The buffer takes its full size at once and is cut to the bytes read at the end, so `limit`
    // is also the memory used meanwhile.
    head.bytes.resize(limit);
    std::size_t got = 0;
    // With "ab\ncd", limit 100 and until '\n', one read can bring all 5 bytes; the newline stops
    // the loop, and bytes keeps "cd" as well while whole stays false.
    while (got < limit) {
        const ssize_t n = ::read(fd, head.bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(last_io_error());
        if (n == 0) {
            // Set only when a read returns 0. A file of exactly `limit` bytes ends the loop
            // without that read and is not reported as whole.
            head.whole = true;
            break;
        }
        // Only the bytes just read are searched; the earlier ones were searched in their own
        // round.
        const char* fresh = head.bytes.data() + got;
        got += static_cast<std::size_t>(n);
        if (std::memchr(fresh, until, static_cast<std::size_t>(n))) break;
    }
    head.bytes.resize(got);
    return head;
}

std::expected<bool, error::IoError> File::is_file_at(const std::filesystem::path& path) const {
    // Inode numbers are unique only within one device, so both numbers must match. stat follows
    // links, so a link to the open file counts as that file.
    struct stat own {};
    if (::fstat(fd_of(handle_), &own) != 0) return std::unexpected(last_io_error());
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        if (errno == ENOENT) return false;
        return std::unexpected(last_io_error());
    }
    return own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

std::expected<FileId, error::IoError> File::id() const {
    struct stat st {};
    if (::fstat(fd_of(handle_), &st) != 0) return std::unexpected(last_io_error());
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::expected<void, error::IoError> check_regular_or_absent(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A dangling link also gives ENOENT and so counts as absent.
        if (errno == ENOENT) return {};
        return std::unexpected(last_io_error());
    }
    if (!S_ISREG(st.st_mode)) return std::unexpected(not_regular_file_error(path));
    return {};
}

std::expected<std::size_t, error::IoError> File::read(char* buffer, std::size_t size) {
    // A signal that arrives before any data makes read fail with EINTR; the call is then simply
    // repeated. Fewer bytes than asked for is a normal result, not the end of the file.
    for (;;) {
        const auto n = ::read(fd_of(handle_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(last_io_error());
    }
}

std::expected<std::size_t, error::IoError> File::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
    for (;;) {
        // pread leaves the descriptor's position alone, which lets threads share one handle.
        const auto n = ::pread(fd_of(handle_), buffer, size, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(last_io_error());
    }
}

std::expected<void, error::IoError> File::write_all(std::string_view bytes) {
    // write may take only part of the data: if 4096 of 10000 bytes are accepted, the next round
    // offers the remaining 5904. On a failure the bytes already written stay in the file.
    while (!bytes.empty()) {
        const auto n = ::write(fd_of(handle_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_io_error());
        }
        // Without this, a write that makes no progress would loop forever.
        if (n == 0) return std::unexpected(error::IoError::described("failed to write whole buffer"));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<std::uint64_t, error::IoError> File::size() const {
    struct stat st {};
    if (::fstat(fd_of(handle_), &st) != 0) return std::unexpected(last_io_error());
    return static_cast<std::uint64_t>(st.st_size);
}

// Growing the file fills the new part with zeros; the read and write position does not move.
std::expected<void, error::IoError> File::truncate(std::uint64_t length) {
    if (::ftruncate(fd_of(handle_), static_cast<off_t>(length)) != 0) return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::seek(std::uint64_t offset) {
    if (::lseek(fd_of(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::seek_to_end() {
    if (::lseek(fd_of(handle_), 0, SEEK_END) < 0) return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::sync() {
    if (::fsync(fd_of(handle_)) != 0) return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::close() {
    if (handle_ < 0) return {};
    const int fd = fd_of(handle_);
    // Cleared before the call, so that even a failed close is not repeated: the number may by then
    // belong to another file. A second close() does nothing and succeeds.
    handle_ = -1;
    if (::close(fd) != 0) return std::unexpected(last_io_error());
    return {};
}

namespace {
// flock ties the lock to the open file rather than the process, which is why two handles opened
// separately in one process exclude each other. A busy lock is a normal false, not an error.
std::expected<bool, error::IoError> try_flock(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        return std::unexpected(last_io_error());
    }
}
}  // namespace

std::expected<bool, error::IoError> File::try_lock_shared() { return try_flock(fd_of(handle_), LOCK_SH); }
std::expected<bool, error::IoError> File::try_lock_exclusive() { return try_flock(fd_of(handle_), LOCK_EX); }

std::expected<void, error::IoError> File::unlock() {
    if (::flock(fd_of(handle_), LOCK_UN) != 0) return std::unexpected(last_io_error());
    return {};
}

std::expected<TempFile, error::IoError> create_temp_file(const std::filesystem::path& directory, std::string_view prefix,
                                                  unsigned mode_bits) {
    std::random_device rd;
    // Only a name collision leads to another attempt; other errors return at once, and after 100
    // collisions EEXIST is reported.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each number is padded to 8 hex digits: 42 and 255 after the prefix ".a.txt." give
        // ".a.txt.0000002a000000ff.tmp".
        auto path = directory / fmt::format("{}{:08x}{:08x}.tmp", prefix, rd(), rd());
        auto file = File::open(path, OpenMode::CreateNew, mode_bits);
        if (file) {
            // The umask may have narrowed the bits; owner-only files must stay owner-only.
            ::fchmod(fd_of(file->native_handle()), static_cast<mode_t>(mode_bits));
            return TempFile{std::move(*file), std::move(path)};
        }
        if (file.error().code() != EEXIST) return std::unexpected(file.error());
    }
    return std::unexpected(io_error_from_code(EEXIST));
}

// rename works only within one file system, so the new file should be made next to its target.
std::expected<void, error::IoError> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(last_io_error());
    return {};
}

void sync_directory(const std::filesystem::path& directory) {
    // A bare file name has an empty parent path, which stands for the current directory.
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// For "/d/a.txt" the directory is "/d" and the prefix ".a.txt."; the leading dot hides the file
// from plain listings.
std::expected<TempFile, error::IoError> create_temp_beside(const std::filesystem::path& target, unsigned mode_bits) {
    const auto directory = target.parent_path();
    // fmt rather than "." + name: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
    const std::string prefix = fmt::format(".{}.", target.filename().string());
    return create_temp_file(directory.empty() ? "." : directory, prefix, mode_bits);
}

}  // namespace platform
