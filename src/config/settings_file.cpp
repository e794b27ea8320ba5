#include "config/settings_file.hpp"

#include "text/utf8.hpp"
#include "platform/file.hpp"
#include "platform/environment.hpp"

namespace config {

error::Result<std::optional<std::string>> read_settings_text(const std::filesystem::path& path) {
    auto text = platform::read_file(path);
    if (!text) {
        // Only a missing file is an empty one: treating an unreadable file as empty
        // would let the next patch replace every setting in it.
        if (text.error().is_not_found()) return std::optional<std::string>{};
        return error::fail(error::Error::io(text.error()));
    }
    if (!text::is_valid_utf8(*text))
        return error::fail(error::Error::io(error::IoError::described("stream did not contain valid UTF-8")));
    if (text::is_blank(*text)) return std::optional<std::string>{};
    return std::optional<std::string>(std::move(*text));
}

std::string display_path(const std::filesystem::path& path) {
    return platform::path_to_utf8(path);
}

}  // namespace config
