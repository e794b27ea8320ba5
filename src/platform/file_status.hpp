#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>

#include "platform/io_error.hpp"

namespace platform {

using FileTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// What the system knows of a file without opening it for reading. The time keeps the
// file system's full resolution (nanoseconds on Linux, 100 ns on Windows).
struct FileStatus {
    std::uint64_t size = 0;  // 0 for anything but a regular file
    FileTime modified;
    bool regular = false;
    bool directory = false;
};

// The status of what `path` names, through links.
std::expected<FileStatus, error::IoError> file_status(const std::filesystem::path& path);

// Sets the modification time of what `path` names (through links) at the file system's
// full resolution (std::filesystem rounds to whole seconds with MinGW).
std::expected<void, error::IoError> set_file_modified(const std::filesystem::path& path, FileTime time);

// Milliseconds since 1970 of `time` (earlier times give 0).
std::int64_t epoch_ms(FileTime time);

// Whether `path` itself is a link: a symbolic link on POSIX, any reparse point (symbolic
// link, junction) on Windows. False when it is not, or cannot be queried.
bool is_link(const std::filesystem::path& path);

// Whether `path` names anything, a dangling link included.
bool exists_or_is_link(const std::filesystem::path& path);

// The absolute path of what `path` names with every link on the way resolved (the key
// that tells two names of one folder apart from two folders).
std::expected<std::filesystem::path, error::IoError> resolved_path(const std::filesystem::path& path);

// Makes `link` a symbolic link to `target` (a folder link when `target` is a folder).
// Windows grants this to administrators and in developer mode only.
std::expected<void, error::IoError> create_symbolic_link(const std::filesystem::path& target,
                                                         const std::filesystem::path& link);

}  // namespace platform
