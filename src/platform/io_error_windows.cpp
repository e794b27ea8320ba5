/*
 * Turns Windows error codes into errors that carry the system's own text and a not-found mark.
 * Both last_io_error and system-category codes go through io_error_from_code, so they read alike.
 */
#include <windows.h>

#include <cerrno>
#include <string>

#include <fmt/format.h>

#include "platform/io_error.hpp"
#include "platform/wide_text_windows.hpp"

namespace platform {

namespace {

// A missing drive, server or share counts as not found, just like a missing file or folder.
bool means_not_found(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return true;
        default: return false;
    }
}

// The system's text for `code`, without the line break FormatMessageW ends it with.
std::string system_message(DWORD code) {
    wchar_t buffer[2048];
    // Inserts are ignored because no arguments are passed for placeholders such as %1, which then
    // stay in the text.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0) return fmt::format("OS Error {} (FormatMessageW() returned error {})", code, ::GetLastError());
    std::string text = windows::utf8_from_wide_lossy(std::wstring_view(buffer, length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

error::IoError io_error_from_code(int code) {
    const auto windows_code = static_cast<DWORD>(code);
    return error::IoError::system(code, means_not_found(windows_code), system_message(windows_code));
}

error::IoError io_error_from_error_code(const std::error_code& ec) {
    if (ec.category() == std::system_category()) return io_error_from_code(ec.value());
    // The same number differs between the two categories: 13 is EACCES as an errno value but
    // ERROR_INVALID_DATA as a Windows code.
    if (ec.category() == std::generic_category())
        return error::IoError::system(ec.value(), ec.value() == ENOENT, ec.message());
    return error::IoError::from_error_code(ec);
}

error::IoError last_io_error() { return io_error_from_code(static_cast<int>(::GetLastError())); }

}  // namespace platform
