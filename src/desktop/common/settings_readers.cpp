/*
 * Reads provider addresses from a models file, picks the interface language from environment
 * variables and turns skill path entries into paths. The two models readers walk the same
 * "providers" object and treat a wrong type at any level as a missing entry. No state is kept
 * between calls; the environment lookup and the folders come from the caller.
 */
#include "desktop/common/settings_readers.hpp"

#include <array>

#include "text/ascii_case.hpp"
#include "desktop/common/json_object_file.hpp"
#include "text/utf8.hpp"
#include "platform/environment.hpp"

namespace desktop::settings {
namespace {

// The error_code overload turns a failed check, such as a folder that may not be entered, into
// false instead of an exception.
bool path_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

std::optional<std::string> read_models_base_url(const std::filesystem::path& models_path,
                                                std::string_view canonical_id) {
    if (canonical_id.empty()) return std::nullopt;
    const std::string id(canonical_id);
    const auto models = read_json_object_file(models_path);
    auto providers = models.find("providers");
    if (providers == models.end() || !providers->is_object()) return std::nullopt;
    auto row = providers->find(id);
    if (row == providers->end() || !row->is_object()) return std::nullopt;
    auto url = row->find("baseUrl");
    if (url == row->end() || !url->is_string()) return std::nullopt;
    auto text = text::trim_unicode_space(url->get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::map<std::string, std::string> read_models_base_urls(const std::filesystem::path& models_path) {
    std::map<std::string, std::string> urls;
    const auto models = read_json_object_file(models_path);
    auto providers = models.find("providers");
    // items() would also walk an array, with "0", "1" and so on as keys, so this test keeps
    // positions from passing as provider ids.
    if (providers == models.end() || !providers->is_object()) return urls;
    for (const auto& [id, row] : providers->items()) {
        // A malformed row is skipped alone, and the remaining providers are still read.
        if (!row.is_object()) continue;
        auto url = row.find("baseUrl");
        if (url == row.end() || !url->is_string()) continue;
        auto text = text::trim_unicode_space(url->get_ref<const std::string&>());
        if (!text.empty()) urls.emplace(id, std::string(text));
    }
    return urls;
}

std::string detect_ui_language(const EnvLookup& env) {
    // One matching variable is enough, whatever the others hold: LC_ALL=en_US with
    // LANG=zh_CN.UTF-8 still gives "zh".
    for (std::string_view name : std::array<std::string_view, 3>{"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (value && text::ascii_lower(*value).starts_with("zh")) return "zh";
    }
    return "en";
}

std::filesystem::path resolve_skill_path_entry(std::string_view entry, const std::filesystem::path& workspace,
                                               const std::filesystem::path& agent_dir,
                                               const std::optional<std::filesystem::path>& home) {
    const auto text = text::trim_unicode_space(entry);
    const auto& profile = home ? *home : workspace;
    // The "~", "global:" and "project:" forms are tested before the text is read as a path,
    // otherwise they would count as ordinary relative names.
    if (text == "~") return profile;
    if (text.starts_with("~/")) return profile / platform::path_from_utf8(text.substr(2));
    // The number passed to substr is the prefix length, 7 here and 8 for "project:"; "global:
    // lint" gives "lint" under the agent's skills folder.
    if (text.starts_with("global:"))
        return agent_dir / "skills" / platform::path_from_utf8(text::trim_unicode_space(text.substr(7)));
    if (text.starts_with("project:"))
        return workspace / ".kivo" / "skills" / platform::path_from_utf8(text::trim_unicode_space(text.substr(8)));
    const auto path = platform::path_from_utf8(text);
    if (path.is_absolute()) return path;
    // These spellings state their base, so they skip the search below and resolve the same way
    // whether or not the file exists.
    if (text.starts_with("./") || text.starts_with("../") || text.starts_with(".kivo/")) return workspace / path;
    // Order sets priority: a name present in both the workspace and the agent's skills gives the
    // workspace one. The answer depends on what is on disk at the time of the call.
    for (const auto& candidate : {workspace / path, agent_dir / "skills" / path, workspace / ".kivo" / "skills" / path}) {
        if (path_exists(candidate)) return candidate;
    }
    return workspace / path;
}

}  // namespace desktop::settings
