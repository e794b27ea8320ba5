/*
 * Converts between UTF-8 and UTF-16 by calling the Windows function twice, first to learn the size
 * and then to fill a string of that size.
 */
#include "platform/wide_text_windows.hpp"

#include <windows.h>

namespace platform::windows {

std::wstring wide_from_utf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), size);
    return out;
}

namespace {

// flags decides the fate of an unpaired surrogate: 0 has it replaced, while WC_ERR_INVALID_CHARS
// makes the sizing call return 0 and so gives nullopt.
std::optional<std::string> convert(std::wstring_view wide, DWORD flags) {
    // The API fails on length 0, which would read as invalid text here.
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

std::string utf8_from_wide_lossy(std::wstring_view wide) { return convert(wide, 0).value_or(std::string()); }

std::optional<std::string> utf8_from_wide(std::wstring_view wide) { return convert(wide, WC_ERR_INVALID_CHARS); }

}  // namespace platform::windows
