/*
 * Hands the native wide text to utf8_from_wide, whose result is returned as is.
 */
#include "platform/path_unicode.hpp"

#include "platform/wide_text_windows.hpp"

namespace platform {

std::optional<std::string> path_to_unicode(const std::filesystem::path& path) {
    return windows::utf8_from_wide(path.native());
}

}  // namespace platform
