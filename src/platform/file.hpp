#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"

namespace platform {

enum class OpenMode {
    Read,           // existing file, read only
    ReadWrite,      // existing file, read and write
    Append,         // existing file, writes go to the end
    CreateOrOpen,   // read and write, created when missing
    CreateNew,      // read and write, fails when the file exists
    Truncate,       // write only, created or emptied
};

// Which file an open handle or a path refers to (device and file number).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// An open file; closed when the object goes away.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // `mode_bits` are the permissions of a file this call creates (POSIX; ignored elsewhere).
    // Only regular files (or links to one) are opened: anything else (a FIFO, a device,
    // a directory) is refused at once, without blocking, with "not a regular file".
    static std::expected<File, error::IoError> open(const std::filesystem::path& path, OpenMode mode,
                                             unsigned mode_bits = 0644);

    bool is_open() const { return handle_ >= 0; }

    // Reads up to `size` bytes; 0 means end of file.
    std::expected<std::size_t, error::IoError> read(char* buffer, std::size_t size);
    // Reads up to `size` bytes at `offset` without using the handle's position (which
    // it may move on some platforms); 0 means end of file. Several threads may read
    // one handle this way at once.
    std::expected<std::size_t, error::IoError> read_at(std::uint64_t offset, char* buffer, std::size_t size) const;
    std::expected<void, error::IoError> write_all(std::string_view bytes);
    std::expected<std::uint64_t, error::IoError> size() const;
    std::expected<void, error::IoError> truncate(std::uint64_t length);
    std::expected<void, error::IoError> seek(std::uint64_t offset);
    std::expected<void, error::IoError> seek_to_end();
    // Flushes written data to stable storage.
    std::expected<void, error::IoError> sync();
    // Closes now and reports the failure; the destructor closes silently.
    std::expected<void, error::IoError> close();

    // Whole-file advisory locks taken without waiting. Two handles of one process
    // exclude each other too. `try_lock_*` give false when another holder has it.
    // `unlock` drops every lock this handle holds; holding none is not a failure.
    std::expected<bool, error::IoError> try_lock_shared();
    std::expected<bool, error::IoError> try_lock_exclusive();
    std::expected<void, error::IoError> unlock();

    // Whether `path` names the very file this handle has open (false when it names
    // another file or nothing); a writer that locked a file replaced since its open
    // finds out here.
    std::expected<bool, error::IoError> is_file_at(const std::filesystem::path& path) const;
    std::expected<FileId, error::IoError> id() const;

    std::intptr_t native_handle() const { return handle_; }

private:
    explicit File(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = -1;
};

// Succeeds when `path` names a regular file (through links) or nothing; anything else
// is refused with "not a regular file" without being opened. For readers that cannot
// open the file themselves through File (SQLite).
std::expected<void, error::IoError> check_regular_or_absent(const std::filesystem::path& path);

// The refusal of a path that is not a regular file.
error::IoError not_regular_file_error(const std::filesystem::path& path);

// Creates `directory` and the missing folders above it; each folder made here is private to
// the user (0700 on POSIX; inherited permissions on Windows). Existing folders are left as
// they are.
std::expected<void, error::IoError> create_private_directories(const std::filesystem::path& directory);

// Creates `path` as an empty file private to the user (0600 on POSIX) when nothing is there;
// an existing file is left as it is. For files another library creates itself (SQLite).
std::expected<void, error::IoError> create_private_file(const std::filesystem::path& path);

// The whole content of a file.
std::expected<std::string, error::IoError> read_file(const std::filesystem::path& path);

// The start of a regular file, read until the bytes hold `until`, the file ends (`whole`) or
// `limit` bytes are in; one open and, for a short first line, one read. Refuses what
// File::open refuses.
struct FileHead {
    std::string bytes;
    bool whole = false;
};
std::expected<FileHead, error::IoError> read_file_head(const std::filesystem::path& path, std::size_t limit, char until);

// A new, uniquely named file in `directory` whose name starts with `prefix`; the
// caller owns removing it.
struct TempFile {
    File file;
    std::filesystem::path path;
};
std::expected<TempFile, error::IoError> create_temp_file(const std::filesystem::path& directory, std::string_view prefix,
                                                  unsigned mode_bits = 0644);

// Renames `from` onto `to`, replacing it in one step.
std::expected<void, error::IoError> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the directory entry changes (a rename) of `directory` to storage; best effort.
void sync_directory(const std::filesystem::path& directory);

}  // namespace platform
