/*
 * Reads settings files as untyped JSON and answers with empty results instead of errors. The two
 * key readers go through read_json_object_file, so they can search its result without a failure
 * check, but cannot tell a broken file from an empty one. Each call reads and parses the file
 * anew.
 */
#include "desktop/common/json_object_file.hpp"

#include "json/tree.hpp"
#include "text/utf8.hpp"
#include "workspace/record_folder.hpp"

namespace desktop {

nlohmann::json read_json_object_file(const std::filesystem::path& path) {
    auto text = workspace::read_text_file(path);
    if (!text) return nlohmann::json::object();
    auto tree = json::parse_tree(*text);
    if (!tree || !tree->is_object()) return nlohmann::json::object();
    return std::move(*tree);
}

std::optional<std::string> json_string_at(const std::filesystem::path& path, std::span<const std::string_view> keys) {
    const auto object = read_json_object_file(path);
    for (auto key : keys) {
        auto it = object.find(key);
        if (it == object.end() || !it->is_string()) continue;
        auto trimmed = text::trim_unicode_space(it->get_ref<const std::string&>());
        // A blank string ends the search instead of passing to the next key: {"a": " ", "b": "x"}
        // with keys a, b gives nullopt, not "x".
        if (trimmed.empty()) return std::nullopt;
        return std::string(trimmed);
    }
    return std::nullopt;
}

std::vector<std::string> read_skill_paths(const std::filesystem::path& path) {
    const auto object = read_json_object_file(path);
    auto it = object.find("skills");
    if (it == object.end()) return {};
    // Unlike array elements, a lone string is neither trimmed nor dropped when blank.
    if (it->is_string()) return {it->get<std::string>()};
    std::vector<std::string> paths;
    if (!it->is_array()) return paths;
    for (const auto& element : *it) {
        if (!element.is_string()) continue;
        auto trimmed = text::trim_unicode_space(element.get_ref<const std::string&>());
        if (!trimmed.empty()) paths.emplace_back(trimmed);
    }
    return paths;
}

}  // namespace desktop
