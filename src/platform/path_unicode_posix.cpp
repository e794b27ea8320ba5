/*
 * Checks the path's native bytes as UTF-8 and returns them unchanged.
 */
#include "platform/path_unicode.hpp"

#include "text/utf8.hpp"

namespace platform {

std::optional<std::string> path_to_unicode(const std::filesystem::path& path) {
    if (!text::is_valid_utf8(path.native())) return std::nullopt;
    return path.native();
}

}  // namespace platform
