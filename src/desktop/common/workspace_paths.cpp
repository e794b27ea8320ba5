#include "desktop/common/workspace_paths.hpp"
#include "text/utf8.hpp"

#include <optional>
#include <system_error>

#include "desktop/common/text.hpp"
#include "platform/environment.hpp"

namespace desktop {

namespace {

constexpr std::size_t PATH_LABEL_CHARS = 42;

// The final normal component, as a path's file name is read by the agent: "." components and
// trailing separators are skipped; a root, a drive or ".." has no name.
std::optional<std::string> final_name(const std::filesystem::path& path) {
    std::optional<std::filesystem::path> last;
    for (const std::filesystem::path& part : path.relative_path()) {
        if (part.empty() || part == ".") {
            continue;
        }
        last = part;
    }
    if (!last || *last == "..") {
        return std::nullopt;
    }
    return platform::path_to_utf8_exact(*last);
}

}  // namespace

std::string path_label(const std::filesystem::path& path) {
    if (auto name = final_name(path); name && !name->empty()) {
        return *name;
    }
    return desktop::truncate_middle(text::lossy_utf8(platform::path_to_utf8(path)), PATH_LABEL_CHARS);
}

std::filesystem::path workspace_dir() {
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return ".";
    }
    std::filesystem::path resolved = std::filesystem::canonical(current, error);
    return error ? current : resolved;
}

}  // namespace desktop
