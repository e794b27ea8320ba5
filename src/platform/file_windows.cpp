#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>
#include <random>
#include <string>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "platform/file.hpp"
#include "platform/file_internal.hpp"
#include "platform/handle_windows.hpp"
#include "platform/wide_text_windows.hpp"

namespace platform {

namespace {

using windows::handle_of;
using windows::value_of;

// Largest piece handed to one ReadFile/WriteFile call (their lengths are 32-bit).
constexpr std::size_t kMaxChunk = 1u << 30;

struct OpenFlags {
    DWORD access;
    DWORD disposition;
};

OpenFlags flags_for(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read: return {GENERIC_READ, OPEN_EXISTING};
        case OpenMode::ReadWrite: return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING};
        // Append rights without FILE_WRITE_DATA: every write lands at the current end,
        // as with O_APPEND, whatever the file position.
        case OpenMode::Append: return {FILE_GENERIC_WRITE & ~FILE_WRITE_DATA, OPEN_EXISTING};
        case OpenMode::CreateOrOpen: return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
        case OpenMode::CreateNew: return {GENERIC_READ | GENERIC_WRITE, CREATE_NEW};
        case OpenMode::Truncate: return {GENERIC_WRITE, CREATE_ALWAYS};
    }
    return {GENERIC_READ, OPEN_EXISTING};
}

}  // namespace

std::expected<File, error::IoError> File::open(const std::filesystem::path& path, OpenMode mode, unsigned /*mode_bits*/) {
    const auto flags = flags_for(mode);
    // Other handles, the agent's included, may read, write, rename and delete the file
    // meanwhile, as on POSIX. The handle is not inherited by child processes.
    const HANDLE h = ::CreateFileW(path.c_str(), flags.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, flags.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        auto failure = last_io_error();
        // A folder cannot be opened as a file: refused like every other special file.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return std::unexpected(not_regular_file_error(path));
        return std::unexpected(std::move(failure));
    }
    File file(value_of(h));
    // Only files on a disk: never a pipe or a device.
    if (::GetFileType(h) != FILE_TYPE_DISK) return std::unexpected(not_regular_file_error(path));
    return file;
}

std::expected<FileHead, error::IoError> read_file_head(const std::filesystem::path& path, std::size_t limit, char until) {
    auto file = File::open(path, OpenMode::Read);
    if (!file) return std::unexpected(file.error());
    FileHead head;
    head.bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        auto n = file->read(head.bytes.data() + got, limit - got);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) {
            head.whole = true;
            break;
        }
        const char* fresh = head.bytes.data() + got;
        got += *n;
        if (std::memchr(fresh, until, *n)) break;
    }
    head.bytes.resize(got);
    return head;
}

namespace {
std::expected<BY_HANDLE_FILE_INFORMATION, error::IoError> file_info(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return std::unexpected(last_io_error());
    return info;
}
}  // namespace

std::expected<bool, error::IoError> File::is_file_at(const std::filesystem::path& path) const {
    auto own = file_info(handle_of(handle_));
    if (!own) return std::unexpected(own.error());
    const HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
        return std::unexpected(io_error_from_code(static_cast<int>(code)));
    }
    auto named = file_info(h);
    ::CloseHandle(h);
    if (!named) return std::unexpected(named.error());
    return own->dwVolumeSerialNumber == named->dwVolumeSerialNumber &&
           own->nFileIndexHigh == named->nFileIndexHigh && own->nFileIndexLow == named->nFileIndexLow;
}

std::expected<FileId, error::IoError> File::id() const {
    auto info = file_info(handle_of(handle_));
    if (!info) return std::unexpected(info.error());
    return FileId{info->dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

std::expected<void, error::IoError> check_regular_or_absent(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return std::unexpected(io_error_from_code(static_cast<int>(code)));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::unexpected(not_regular_file_error(path));
    return {};
}

std::expected<std::size_t, error::IoError> File::read(char* buffer, std::size_t size) {
    DWORD n = 0;
    if (!::ReadFile(handle_of(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &n, nullptr)) {
        // The writing end of a pipe went away: that is the end of the input.
        if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
        return std::unexpected(last_io_error());
    }
    return static_cast<std::size_t>(n);
}

std::expected<std::size_t, error::IoError> File::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    if (!::ReadFile(handle_of(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxChunk)), &n, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
        return std::unexpected(last_io_error());
    }
    return static_cast<std::size_t>(n);
}

std::expected<void, error::IoError> File::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!::WriteFile(handle_of(handle_), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMaxChunk)), &n,
                         nullptr))
            return std::unexpected(last_io_error());
        if (n == 0) return std::unexpected(error::IoError::described("failed to write whole buffer"));
        bytes.remove_prefix(n);
    }
    return {};
}

std::expected<std::uint64_t, error::IoError> File::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_of(handle_), &size)) return std::unexpected(last_io_error());
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::expected<void, error::IoError> File::truncate(std::uint64_t length) {
    // Sets the length without moving the file position, as ftruncate does.
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (!::SetFileInformationByHandle(handle_of(handle_), FileEndOfFileInfo, &info, sizeof info))
        return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::seek(std::uint64_t offset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle_of(handle_), distance, nullptr, FILE_BEGIN)) return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::seek_to_end() {
    if (!::SetFilePointerEx(handle_of(handle_), LARGE_INTEGER{}, nullptr, FILE_END))
        return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::sync() {
    if (!::FlushFileBuffers(handle_of(handle_))) return std::unexpected(last_io_error());
    return {};
}

std::expected<void, error::IoError> File::close() {
    if (handle_ < 0) return {};
    const HANDLE h = handle_of(handle_);
    handle_ = -1;
    if (!::CloseHandle(h)) return std::unexpected(last_io_error());
    return {};
}

namespace {

// The whole range: offset 0, length 2^64 - 1.
constexpr DWORD kWholeLow = 0xFFFFFFFF;
constexpr DWORD kWholeHigh = 0xFFFFFFFF;

std::expected<bool, error::IoError> try_lock_file(HANDLE h, DWORD flags) {
    OVERLAPPED at{};
    if (::LockFileEx(h, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, kWholeLow, kWholeHigh, &at)) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    return std::unexpected(io_error_from_code(static_cast<int>(error)));
}

}  // namespace

std::expected<bool, error::IoError> File::try_lock_shared() { return try_lock_file(handle_of(handle_), 0); }

std::expected<bool, error::IoError> File::try_lock_exclusive() {
    return try_lock_file(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK);
}

std::expected<void, error::IoError> File::unlock() {
    // Windows stacks locks taken twice through one handle, while flock holds at most
    // one; release every lock of this handle, and treat "nothing locked" as done.
    // (Wine reports that case as a lock violation.)
    for (;;) {
        OVERLAPPED at{};
        if (::UnlockFileEx(handle_of(handle_), 0, kWholeLow, kWholeHigh, &at)) continue;
        const DWORD error = ::GetLastError();
        if (error == ERROR_NOT_LOCKED || error == ERROR_LOCK_VIOLATION) return {};
        return std::unexpected(io_error_from_code(static_cast<int>(error)));
    }
}

namespace {

std::expected<TempFile, error::IoError> create_temp_file_wide(const std::filesystem::path& directory,
                                                       const std::wstring& prefix) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto path = directory / fmt::format(L"{}{:08x}{:08x}.tmp", prefix, rd(), rd());
        auto file = File::open(path, OpenMode::CreateNew);
        if (file) return TempFile{std::move(*file), std::move(path)};
        const int code = file.error().code();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return std::unexpected(file.error());
    }
    return std::unexpected(io_error_from_code(ERROR_FILE_EXISTS));
}

}  // namespace

// The prefix is UTF-8; `mode_bits` have no Windows meaning (the new file takes the
// directory's inherited access rules).
std::expected<TempFile, error::IoError> create_temp_file(const std::filesystem::path& directory, std::string_view prefix,
                                                  unsigned /*mode_bits*/) {
    return create_temp_file_wide(directory, windows::wide_from_utf8(prefix));
}

namespace {

// FileRenameInfoEx, which MinGW's headers hide behind a version test no value passes.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The rename with POSIX semantics (Windows 10 1709 and later): the name is replaced even
// while other handles (opened with FILE_SHARE_DELETE) hold the old file, as rename(2) does.
bool rename_posix_semantics(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    const auto target = std::filesystem::absolute(to, ec);
    if (ec) return false;
    const std::wstring& name = target.native();
    const HANDLE h = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // The flags share the first member's place (its BOOLEAN in headers for older systems).
    const DWORD flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    std::memcpy(buffer.data(), &flags, sizeof flags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.data(), name.size() * sizeof(wchar_t));
    const bool renamed =
        ::SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
    ::CloseHandle(h);
    return renamed;
}

}  // namespace

std::expected<void, error::IoError> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (rename_posix_semantics(from, to)) return {};
    // Older systems: write-through, so the call returns once the rename is on the disk.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::unexpected(last_io_error());
    return {};
}

// MOVEFILE_WRITE_THROUGH already flushed the rename, and directory handles cannot be
// flushed without write access to the directory itself.
void sync_directory(const std::filesystem::path& /*directory*/) {}

// Built from the native name: a file name need not be valid Unicode.
std::expected<TempFile, error::IoError> create_temp_beside(const std::filesystem::path& target, unsigned /*mode_bits*/) {
    const auto directory = target.parent_path();
    return create_temp_file_wide(directory.empty() ? std::filesystem::path(L".") : directory,
                                 L"." + target.filename().native() + L".");
}

}  // namespace platform
