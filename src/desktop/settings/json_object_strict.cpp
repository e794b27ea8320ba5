/*
 * Reads a whole file and lets it through only as a JSON object, checking in turn file type,
 * readability, UTF-8, blankness, syntax and root type. Each check relies on the ones before it,
 * and the first that fails decides the error text.
 */
#include "desktop/settings/json_object_strict.hpp"

#include <fmt/format.h>

#include "desktop/common/path_text.hpp"
#include "json/tree.hpp"
#include "text/utf8.hpp"
#include "platform/file.hpp"

namespace desktop::settings {

namespace {

std::unexpected<std::string> read_failure(const std::filesystem::path& path, std::string_view reason) {
    return std::unexpected(fmt::format("read {}: {}", path_text(path), reason));
}

}  // namespace

std::expected<nlohmann::json, std::string> read_json_object_strict(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return nlohmann::json::object();
    // Checked before opening: a pipe named like the file must not block the save.
    if (!std::filesystem::is_regular_file(status)) return read_failure(path, "not a regular file");
    auto bytes = platform::read_file(path);
    if (!bytes) return read_failure(path, bytes.error().message());
    // Tested before parsing so that badly encoded text is reported as a read failure, not as a
    // syntax error.
    if (!text::is_valid_utf8(*bytes)) return read_failure(path, "stream did not contain valid UTF-8");
    // Empty text is not valid JSON, so a blank file has to return before the parser sees it.
    if (text::trim_unicode_space(*bytes).empty()) return nlohmann::json::object();
    auto tree = json::parse_tree(*bytes);
    if (!tree) return std::unexpected(fmt::format("parse {}: {}", path_text(path), tree.error().to_string()));
    if (!tree->is_object()) return std::unexpected(fmt::format("{} must contain a JSON object", path_text(path)));
    return std::move(*tree);
}

nlohmann::json text_or_null(std::string_view value) {
    return value.empty() ? nlohmann::json(nullptr) : nlohmann::json(std::string(value));
}

}  // namespace desktop::settings
