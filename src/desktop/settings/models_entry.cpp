/*
 * Sets or removes one provider's base URL inside a models.json tree and writes the tree back. The
 * save reads strictly first, so a damaged file ends in an error before anything is written, and
 * other providers' entries are carried over.
 */
#include "desktop/settings/models_entry.hpp"

#include <fmt/format.h>

#include "desktop/common/atomic_write.hpp"
#include "desktop/settings/json_object_strict.hpp"
#include "desktop/settings/patch_writer.hpp"
#include "text/utf8.hpp"
#include "json/writer.hpp"

namespace desktop::settings {

namespace {

void set_base_url(nlohmann::json& root, const std::string& provider_id, const std::string& url) {
    // operator[] inserts null for a missing key, so the object test below covers both an absent
    // and a wrongly typed value. The root itself must already be an object.
    auto& providers = root["providers"];
    if (!providers.is_object()) providers = nlohmann::json::object();
    auto& entry = providers[provider_id];
    if (!entry.is_object()) entry = nlohmann::json::object();
    entry["baseUrl"] = url;
}

void clear_base_url(nlohmann::json& root, const std::string& provider_id) {
    // Uses find, since operator[] would create the very entries this is meant to remove.
    auto providers = root.find("providers");
    if (providers == root.end()) return;
    if (!providers->is_object()) {
        root.erase(providers);
        return;
    }
    auto entry = providers->find(provider_id);
    if (entry == providers->end() || !entry->is_object()) return;
    entry->erase("baseUrl");
    // Cleaned from the inside out: if `baseUrl` was the sole content of the sole provider, the
    // entry goes first, then `providers`, leaving {}.
    if (entry->empty()) providers->erase(entry);
    if (providers->empty()) root.erase(providers);
}

}  // namespace

void apply_models_base_url(nlohmann::json& root, const std::string& provider_id,
                           const std::optional<std::string>& url) {
    if (url)
        set_base_url(root, provider_id, *url);
    else
        clear_base_url(root, provider_id);
}

std::expected<void, std::string> save_models_base_url(const std::filesystem::path& models_path,
                                                      const std::string& provider_id,
                                                      const std::optional<std::string>& url) {
    auto root = read_json_object_strict(models_path);
    if (!root) return std::unexpected(root.error());
    apply_models_base_url(*root, provider_id, url);
    auto text = json::to_string(*root, json::Style::Pretty);
    // Checked before the write, so a badly encoded URL or id leaves the existing file untouched.
    if (!text::is_valid_utf8(text))
        return std::unexpected(fmt::format("serialize {}: a text is not valid UTF-8", path_text(models_path)));
    text.push_back('\n');
    return write_file_atomically(models_path, text);
}

}  // namespace desktop::settings
