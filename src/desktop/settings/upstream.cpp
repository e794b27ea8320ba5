// TEMPORARY: see upstream.hpp.
#include "desktop/settings/upstream.hpp"

#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include "config/provider_catalog.hpp"
#include "desktop/app/text.hpp"
#include "json/tree.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"

namespace desktop {

namespace {
// Lowers ASCII letters only, whatever the locale; other bytes pass unchanged, so UTF-8 text stays
// intact.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}
}  // namespace

// Spaces and letter case do not matter: " Night " gives Dark. An unknown or empty text gives
// System.
ThemeMode parse_theme_mode(std::string_view text) {
    const auto t = lower(text::trim(text));
    if (t == "dark" || t == "night" || t == "black") return ThemeMode::Dark;
    if (t == "light" || t == "white" || t == "day") return ThemeMode::Light;
    return ThemeMode::System;
}

// Turns every failure of the strict reader into an empty object. That suits display, but a caller
// that writes the object back should use the strict reader, since a malformed file looks empty
// here and its content would be lost.
nlohmann::json read_json_object_file(const std::filesystem::path& path) {
    auto strict = settings::read_json_object_strict(path);
    return strict ? *strict : nlohmann::json::object();
}

// The fallback covers paths without a last component, such as "/" or "/a/b/". The name is returned
// as UTF-8 bytes, copied one by one because u8string yields char8_t text.
std::string path_display_name(const std::filesystem::path& path, std::string_view fallback) {
    const auto name = path.filename().u8string();
    if (name.empty()) return std::string(fallback);
    return std::string(name.begin(), name.end());
}

// Checks syntax only; which schemes are acceptable is left to the caller. The scheme is lowered so
// that "HTTPS" compares equal to "https", and the host is returned with its percent escapes
// decoded.
std::expected<ParsedUrl, std::string> parse_absolute_url(std::string_view text) {
    auto url = boost::urls::parse_absolute_uri(text);
    if (!url) return std::unexpected(url.error().message());
    return ParsedUrl{lower(url->scheme()), std::string(url->host())};
}

}  // namespace desktop

namespace desktop::settings {

// A missing or blank file counts as an empty object, so a first save can start from nothing. A
// file that cannot be read or parsed, or whose root is for example an array, is an error, which
// keeps a caller from replacing content it could not understand.
std::expected<nlohmann::json, std::string> read_json_object_strict(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || ec) return nlohmann::json::object();
    auto bytes = platform::read_file(path);
    if (!bytes) return std::unexpected(fmt::format("read {}: {}", path.string(), bytes.error().message()));
    if (text::is_blank(*bytes)) return nlohmann::json::object();
    auto tree = json::parse_tree(*bytes);
    if (!tree) return std::unexpected(fmt::format("parse {}: {}", path.string(), tree.error().to_string()));
    if (!tree->is_object()) return std::unexpected(fmt::format("{} must contain a JSON object", path.string()));
    return std::move(*tree);
}

// The parent folders are created first, because the replacement needs a folder to write in;
// folders that already exist are no error.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(fmt::format("create {}: {}", target.parent_path().string(), ec.message()));
    auto written = platform::replace_file_atomically(target, bytes);
    if (!written) return std::unexpected(fmt::format("write {}: {}", target.string(), written.error().message()));
    return {};
}

// The name is first mapped to its catalogue id, so an alias finds the entry stored under that id;
// a name the catalogue lacks is looked up as typed. A broken file, a missing level, a value of the
// wrong type and a blank URL all give the same empty result, so the caller cannot tell them apart.
std::optional<std::string> read_models_base_url(const std::filesystem::path& models_path, std::string_view provider) {
    const auto* entry = provider_catalog::lookup(provider);
    const std::string key(text::trim(entry ? entry->id : provider));
    if (key.empty()) return std::nullopt;
    auto root = read_json_object_strict(models_path);
    if (!root) return std::nullopt;
    auto providers = root->find("providers");
    if (providers == root->end() || !providers->is_object()) return std::nullopt;
    auto item = providers->find(key);
    if (item == providers->end() || !item->is_object()) return std::nullopt;
    auto url = item->find("baseUrl");
    if (url == item->end() || !url->is_string()) return std::nullopt;
    std::string trimmed(text::trim(url->get_ref<const std::string&>()));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// Gives "zh" as soon as one of the three variables starts with it in any letter case, for example
// "zh_CN.UTF-8". Unset variables are skipped.
std::string detect_ui_language() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = platform::env_unicode(name);
        if (value && lower(*value).starts_with("zh")) return "zh";
    }
    return "en";
}

// The special forms are tested from the most explicit to the least, and the order matters:
// "global:review" must be recognised before it could be taken for a relative path. It becomes
// skills/review under the agent directory.
std::filesystem::path resolve_skill_path_entry(std::string_view entry, const std::filesystem::path& workspace_dir,
                                               const std::filesystem::path& agent_dir) {
    const std::string_view t = text::trim(entry);
    // The argument is the length of the prefix to drop, 7 for "global:" and 8 for "project:". The
    // rest is trimmed again, so "global: review" works too.
    const auto rest = [&](std::size_t n) { return platform::path_from_utf8(text::trim(t.substr(n))); };
    const auto home = platform::user_profile_dir();
    // Without a known home directory, the workspace stands in for it.
    if (t.starts_with("~/")) return (home ? *home : workspace_dir) / platform::path_from_utf8(t.substr(2));
    if (t == "~") return home ? *home : workspace_dir;
    if (t.starts_with("global:")) return agent_dir / "skills" / rest(7);
    if (t.starts_with("project:")) return workspace_dir / ".kivo" / "skills" / rest(8);
    const auto path = platform::path_from_utf8(t);
    if (path.is_absolute()) return path;
    // These prefixes tie the entry to the workspace, so the skill folders are not searched for it.
    if (t.starts_with("./") || t.starts_with("../") || t.starts_with(".kivo/")) return workspace_dir / path;
    // A bare name such as "review" is tried in the workspace, then in the agent's skills, then in
    // the project's skills, and the first that exists wins. If none does, the workspace path is
    // returned, so the entry still resolves to a definite folder. The error code keeps a failed
    // check from throwing; it counts as not found.
    for (const auto& candidate : {workspace_dir / path, agent_dir / "skills" / path, workspace_dir / ".kivo" / "skills" / path}) {
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) return candidate;
    }
    return workspace_dir / path;
}

}  // namespace desktop::settings
