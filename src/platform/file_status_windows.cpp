/*
 * Reads and changes what Windows records about a path: its kind, size, modification time and link
 * target. The functions that need a handle open it, ask one thing of the system and close it on
 * each way out, so no handle outlives a call. Times pass through two converters, which agree to
 * 100 ns.
 */
#include <windows.h>

#include "platform/file_status.hpp"

namespace platform {

namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
constexpr std::int64_t kFiletimeTo1970 = 116444736000000000LL;

FileTime time_of(const FILETIME& ft) {
    // The two 32-bit halves are joined unsigned and then made signed, so that a time before 1970
    // gives a negative difference below. For example, 116444736010000000 ticks leave 10000000,
    // which times 100 is 1000000000 ns, one second after 1970.
    const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return FileTime(std::chrono::nanoseconds((ticks - kFiletimeTo1970) * 100));
}

FILETIME filetime_of(FileTime time) {
    // The division drops what is finer than one 100 ns step: 250 ns after 1970 becomes 2 steps.
    const auto ticks = static_cast<std::uint64_t>(time.time_since_epoch().count() / 100 + kFiletimeTo1970);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// A handle for queries only (no access rights, so nobody else is disturbed); backup
// semantics let folders open too. Links are followed.
HANDLE open_for_query(const std::filesystem::path& path) {
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::expected<FileStatus, error::IoError> file_status(const std::filesystem::path& path) {
    const HANDLE h = open_for_query(path);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_io_error().at(path));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        // The error is taken before CloseHandle, which may replace the thread's last error code.
        auto failure = last_io_error().at(path);
        ::CloseHandle(h);
        return std::unexpected(std::move(failure));
    }
    const DWORD type = ::GetFileType(h);
    ::CloseHandle(h);
    FileStatus status;
    status.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Devices such as NUL can be opened by path too, so not being a folder is not enough: the
    // handle must also be of the disk type. Only then is a size filled in.
    status.regular = !status.directory && type == FILE_TYPE_DISK;
    if (status.regular) status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.modified = time_of(info.ftLastWriteTime);
    return status;
}

std::expected<void, error::IoError> set_file_modified(const std::filesystem::path& path, FileTime time) {
    // SetFileTime needs the right to write attributes, which open_for_query does not ask for.
    const HANDLE h = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_io_error().at(path));
    const FILETIME modified = filetime_of(time);
    // The null pointers leave the creation and last access times as they are.
    if (!::SetFileTime(h, nullptr, nullptr, &modified)) {
        auto failure = last_io_error().at(path);
        ::CloseHandle(h);
        return std::unexpected(std::move(failure));
    }
    ::CloseHandle(h);
    return {};
}

bool is_link(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a link. Junctions and other reparse points count as well as symbolic links.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::expected<std::filesystem::path, error::IoError> resolved_path(const std::filesystem::path& path) {
    const HANDLE h = open_for_query(path);
    if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_io_error().at(path));
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        // On success the length leaves out the terminator and so is below the buffer size. When
        // the buffer is too small it is the size needed, terminator included, and the loop tries
        // again with more room.
        if (length == 0 || length < buffer.size()) break;
        buffer.assign(length + 1, L'\0');
    }
    if (length == 0) {
        auto failure = last_io_error().at(path);
        ::CloseHandle(h);
        return std::unexpected(std::move(failure));
    }
    ::CloseHandle(h);
    buffer.resize(length);
    // The drive form drops its long-path prefix; the UNC form keeps it.
    constexpr std::wstring_view kLocal = LR"(\\?\)";
    // In \\?\C:\x the colon is at index 5, so four characters go and C:\x remains. In
    // \\?\UNC\server\x index 5 holds N, and the text stays whole.
    if (buffer.starts_with(kLocal) && buffer.size() > 6 && buffer[5] == L':') buffer.erase(0, kLocal.size());
    return std::filesystem::path(buffer);
}

std::expected<void, error::IoError> create_symbolic_link(const std::filesystem::path& target,
                                                         const std::filesystem::path& link) {
    // A relative target is relative to the link's folder.
    const auto resolved = target.is_absolute() ? target : link.parent_path() / target;
    std::error_code ec;
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Windows fixes at creation whether a link is for a file or a folder. A target that does not
    // exist yet counts as a file.
    if (std::filesystem::is_directory(resolved, ec)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags)) return std::unexpected(last_io_error().at(link));
    // Some systems (Wine) report success without making the link.
    if (!is_link(link)) return std::unexpected(io_error_from_code(ERROR_NOT_SUPPORTED).at(link));
    return {};
}

}  // namespace platform
