#include "desktop/views/workbench_paths.hpp"

#include <filesystem>

namespace desktop::views {
namespace workbench_paths_view {

// Plain text joining: no encoding conversion, so any bytes of the parts pass through.
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

bool is_separator(char c) { return c == '/' || c == kSeparator; }

}  // namespace workbench_paths_view

std::string join_path_components(std::string_view base, std::initializer_list<std::string_view> parts) {
    using namespace workbench_paths_view;
    std::string joined(base);
    for (std::string_view part : parts) {
        while (!part.empty() && is_separator(part.front())) part.remove_prefix(1);
        if (!joined.empty() && !is_separator(joined.back())) joined.push_back(kSeparator);
        joined.append(part);
    }
    return joined;
}

}  // namespace desktop::views
