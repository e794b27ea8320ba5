#include "config/config.hpp"

#include <system_error>

#include <fmt/format.h>

#include "config/key_folding.hpp"
#include "config/settings_file.hpp"
#include "json/tree.hpp"
#include "json/tree_read.hpp"

namespace config {

static_assert(std::tuple_size_v<std::decay_t<decltype(json::Record<Config>::fields)>> == 47);

namespace {

error::Error parse_failure(const std::filesystem::path& path, const json::Error& e) {
    return error::Error::config(fmt::format("Failed to parse settings file {}: {}", config::display_path(path), e.to_string()));
}

}  // namespace

error::Result<Config> Config::load(const std::filesystem::path& path) {
    // A path that cannot be examined (absent, or below a component that is no
    // directory) sets nothing; only a file that is there and cannot be read is an error.
    std::error_code unreachable;
    (void)std::filesystem::status(path, unreachable);
    if (unreachable) return Config{};
    auto text = config::read_settings_text(path);
    if (!text) return error::fail(text.error());
    if (!*text) return Config{};
    auto document = json::parse_tree(**text);
    if (!document) return error::fail(parse_failure(path, document.error()));
    config::fold_settings_document(*document);
    auto config = from_json_value(*document);
    if (!config) return error::fail(parse_failure(path, config.error()));
    return std::move(*config);
}

std::expected<Config, json::Error> Config::from_json_value(const nlohmann::json& document) {
    return json::read_tree<Config>(document);
}

}  // namespace config
