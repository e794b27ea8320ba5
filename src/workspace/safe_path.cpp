#include "workspace/safe_path.hpp"

#include "platform/environment.hpp"

namespace workspace {

bool is_plain_name(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    // Every absolute or rooted form ("/x", "\\x", "C:x", "\\\\server\\share") needs one of
    // these characters, so refusing them refuses those forms on every platform too.
    constexpr std::string_view kRefused("/\\:\0", 4);
    return id.find_first_of(kRefused) == std::string_view::npos;
}

std::optional<std::filesystem::path> child_path(const std::filesystem::path& base, std::string_view id) {
    if (!is_plain_name(id)) return std::nullopt;
    return base / platform::path_from_utf8(id);
}

}  // namespace workspace
