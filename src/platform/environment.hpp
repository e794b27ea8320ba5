#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "platform/wide_text_windows.hpp"
#endif

namespace platform {

// The value of the environment variable `name` as UTF-8, when it is set and its value
// is valid Unicode; nullopt when it is unset or not valid Unicode. A variable set to
// the empty text is returned as the empty text. Reads the environment on every call.
std::optional<std::string> env_unicode(const char* name);

// The names of this process's environment variables (UTF-8; Windows' hidden "=C:" entries
// left out), read now.
std::vector<std::string> environment_names();

// The current user's profile folder (POSIX: $HOME, else the password database;
// Windows: FOLDERID_Profile); nullopt when the lookup fails. Nothing is cached.
std::optional<std::filesystem::path> user_profile_dir();

// A path from UTF-8 text (the native encoding is not assumed to be UTF-8). Never throws:
// on Windows ill-formed bytes become U+FFFD; on POSIX the bytes are kept as they are.
inline std::filesystem::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    return std::filesystem::path(windows::wide_from_utf8(text));
#else
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#endif
}

// The UTF-8 text of a path. POSIX: its bytes as they are (which need not be UTF-8);
// Windows: its UTF-16 converted, an unpaired surrogate becoming U+FFFD (never throws,
// unlike path::u8string there).
std::string path_to_utf8(const std::filesystem::path& path);

// The UTF-8 text of a path when it is valid Unicode; nullopt for bytes that are not UTF-8
// (POSIX) or an unpaired surrogate (Windows).
std::optional<std::string> path_to_utf8_exact(const std::filesystem::path& path);

}  // namespace platform
