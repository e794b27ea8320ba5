/*
 * Converts between paths and UTF-8 text through the platform layer, and picks a short name to show
 * for a path.
 */
#include "desktop/common/path_text.hpp"

#include "text/utf8.hpp"
#include "platform/environment.hpp"

namespace desktop {

std::string path_text(const std::filesystem::path& path) {
    return platform::path_to_utf8(path);
}

std::filesystem::path path_of_text(std::string_view text) {
    return platform::path_from_utf8(text);
}

std::string path_display_name(std::string_view path, std::string_view fallback) {
    // A trailing separator or "." names the folder before it; ".." names no component.
    auto parsed = platform::path_from_utf8(path);
    // "/a/b/./" is cut to "/a/b/." and then to "/a/b", which gives "b". The has_relative_path test
    // ends the loop at "/", whose parent is itself.
    while (parsed.has_relative_path() && (parsed.filename().empty() || parsed.filename() == "."))
        parsed = parsed.parent_path();
    const std::string name = parsed.has_relative_path() ? path_text(parsed.filename()) : std::string{};
    if (name.empty() || name == ".." || !text::is_valid_utf8(name)) return std::string(fallback);
    return name;
}

}  // namespace desktop
