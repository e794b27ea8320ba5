#pragma once

// TEMPORARY: stand-ins for helpers that lower desktop layers are about to provide
// (the theme parser, the JSON object readers and the atomic writer, the URL check).
// Replaced by includes of the real headers when those land.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace desktop {

enum class ThemeMode { Dark, Light, System };
ThemeMode parse_theme_mode(std::string_view text);

nlohmann::json read_json_object_file(const std::filesystem::path& path);
std::string path_display_name(const std::filesystem::path& path, std::string_view fallback);

struct ParsedUrl {
    std::string scheme;
    std::string host;
};
std::expected<ParsedUrl, std::string> parse_absolute_url(std::string_view text);

}  // namespace desktop

namespace desktop::settings {

std::expected<nlohmann::json, std::string> read_json_object_strict(const std::filesystem::path& path);
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes);
std::optional<std::string> read_models_base_url(const std::filesystem::path& models_path, std::string_view provider);
std::string detect_ui_language();
std::filesystem::path resolve_skill_path_entry(std::string_view entry, const std::filesystem::path& workspace_dir,
                                               const std::filesystem::path& agent_dir);

}  // namespace desktop::settings
