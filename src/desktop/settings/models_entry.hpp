#pragma once

// The provider's `baseUrl` in models.json, the one entry the defaults save writes.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace desktop::settings {

// Applies the custom base URL to a models.json root object: with a URL,
// providers.<id>.baseUrl is set (a non-object `providers` or entry is replaced by {});
// without one, `baseUrl` is removed and an entry, then `providers`, left empty goes too
// (a non-object `providers` is dropped, a non-object entry left alone).
void apply_models_base_url(nlohmann::json& root, const std::string& provider_id, const std::optional<std::string>& url);

// Reads models.json strictly, applies the rule above and writes the file back (pretty,
// keys in byte order, one final line feed), even when nothing changed. Errors are the
// reader's, "serialize {}: {}" or the writer's texts.
std::expected<void, std::string> save_models_base_url(const std::filesystem::path& models_path,
                                                      const std::string& provider_id,
                                                      const std::optional<std::string>& url);

}  // namespace desktop::settings
