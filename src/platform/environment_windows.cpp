/*
 * Reads environment variables and the profile folder through the wide Win32 calls and converts the
 * results to UTF-8 or paths. Names and path_to_utf8 use the lossy conversion, while env_unicode
 * and path_to_utf8_exact use the one that can report ill-formed UTF-16.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>

#include "platform/environment.hpp"
#include "platform/wide_text_windows.hpp"

namespace platform {

std::vector<std::string> environment_names() {
    std::vector<std::string> out;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p != L'\0'; p += std::wcslen(p) + 1) {
            const std::wstring_view entry(p);
            // The search starts at 1 so that a leading '=' is not taken for the separator; the
            // next line drops such entries.
            const auto eq = entry.find(L'=', 1);
            if (eq == std::wstring_view::npos || entry.front() == L'=') continue;
            out.push_back(windows::utf8_from_wide_lossy(entry.substr(0, eq)));
        }
        ::FreeEnvironmentStringsW(block);
    }
    return out;
}

std::optional<std::string> env_unicode(const char* name) {
    // Each char is widened by itself, so this suits ASCII names only.
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    std::wstring value(256, L'\0');
    for (;;) {
        // A stale ERROR_ENVVAR_NOT_FOUND must not turn a set but empty variable into unset.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();  // set to the empty text
        }
        // Too small (also when another thread lengthened the value meanwhile): the
        // result is the size needed, terminator included.
        if (length >= value.size()) {
            // For a value of 300 characters the first call returns 301; the buffer grows to that,
            // and the next call returns 300, which fits.
            value.assign(length, L'\0');
            continue;
        }
        return windows::utf8_from_wide(std::wstring_view(value.data(), length));
    }
}

std::optional<std::filesystem::path> user_profile_dir() {
    PWSTR folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder);
    std::optional<std::filesystem::path> out;
    // The path copies the text before the shell's buffer is freed, which is due on failure too.
    if (SUCCEEDED(result) && folder != nullptr) out = std::filesystem::path(folder);
    ::CoTaskMemFree(folder);
    return out;
}

std::string path_to_utf8(const std::filesystem::path& path) { return windows::utf8_from_wide_lossy(path.native()); }

std::optional<std::string> path_to_utf8_exact(const std::filesystem::path& path) {
    return windows::utf8_from_wide(path.native());
}

}  // namespace platform
