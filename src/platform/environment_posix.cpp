/*
 * Answers questions about the environment and the user's home folder from getenv, environ and the
 * password database. Only env_unicode and path_to_utf8_exact check for UTF-8; the other functions
 * hand bytes on unchanged.
 */
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#include "text/utf8.hpp"
#include "platform/environment.hpp"

namespace platform {

std::optional<std::string> env_unicode(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::vector<std::string> environment_names() {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        // Entries without '=' or with nothing before it have no usable name.
        if (eq != std::string_view::npos && eq > 0) out.emplace_back(entry.substr(0, eq));
    }
    return out;
}

std::optional<std::filesystem::path> user_profile_dir() {
    // A HOME that is unset, empty or not valid UTF-8 falls through to the password database.
    if (auto home = env_unicode("HOME"); home && !home->empty()) return path_from_utf8(*home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] == '\0')
        return std::nullopt;
    // pw_dir points into buffer, so the path must copy it before returning.
    return std::filesystem::path(found->pw_dir);
}

std::string path_to_utf8(const std::filesystem::path& path) { return path.native(); }

std::optional<std::string> path_to_utf8_exact(const std::filesystem::path& path) {
    if (!text::is_valid_utf8(path.native())) return std::nullopt;
    return path.native();
}

}  // namespace platform
