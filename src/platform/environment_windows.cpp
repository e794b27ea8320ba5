#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/environment.hpp"

namespace platform {

namespace {

// UTF-16 to UTF-8; nullopt for unpaired surrogates (not valid Unicode).
std::optional<std::string> to_utf8(const wchar_t* text, int length) {
    if (length == 0) return std::string();
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::string> env_unicode(const char* name) {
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
            value.assign(length, L'\0');
            continue;
        }
        return to_utf8(value.data(), static_cast<int>(length));
    }
}

std::optional<std::filesystem::path> user_profile_dir() {
    PWSTR folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder);
    std::optional<std::filesystem::path> out;
    if (SUCCEEDED(result) && folder != nullptr) out = std::filesystem::path(folder);
    ::CoTaskMemFree(folder);
    return out;
}

}  // namespace platform
