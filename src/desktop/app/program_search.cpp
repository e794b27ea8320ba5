/*
 * Walks PATH from left to right and returns the first match in an absolute folder that passes the
 * file check.
 */
#include "desktop/app/program_search.hpp"

#include "platform/environment.hpp"

namespace desktop {

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
#else
constexpr char kPathSeparator = ':';
#endif

bool is_executable_file(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Folders are refused here because they normally carry execute bits too.
    if (ec || !std::filesystem::is_regular_file(status)) return false;
#ifdef _WIN32
    return true;
#else
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
#endif
}

}  // namespace

std::optional<std::filesystem::path> find_program_on_path(std::string_view name) {
    const auto path = platform::env_unicode("PATH");
    if (!path) return std::nullopt;
    std::string_view rest = *path;
    // For .:/usr/bin the dot is skipped and /usr/bin is searched; the last entry has no separator,
    // so it is tried before the loop ends.
    while (true) {
        const auto end = rest.find(kPathSeparator);
        const auto dir = platform::path_from_utf8(rest.substr(0, end));
        if (dir.is_absolute()) {
            // The name should be a bare file name, since joining an absolute path would replace
            // the folder.
            auto candidate = dir / platform::path_from_utf8(name);
            if (is_executable_file(candidate)) return candidate;
        }
        if (end == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace desktop
