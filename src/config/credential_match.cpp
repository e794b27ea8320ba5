/*
 * Resolves a provider name to the position of a stored id, trying the name as given before the
 * catalogue's spellings of it.
 */
#include "config/credential_match.hpp"

#include "config/provider_catalog.hpp"

namespace config {
namespace {

// Two full passes, so an exact match anywhere beats an earlier one that differs in case: among
// "OpenAI", "openai" the name "openai" gives 1, not 0.
std::optional<std::size_t> find_id(std::size_t count, const std::function<std::string_view(std::size_t)>& id_at,
                                   std::string_view name) {
    for (std::size_t i = 0; i < count; ++i)
        if (id_at(i) == name) return i;
    for (std::size_t i = 0; i < count; ++i)
        if (equals_ignore_ascii_case(id_at(i), name)) return i;
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> find_credential_id(std::size_t count, const std::function<std::string_view(std::size_t)>& id_at,
                                              std::string_view provider) {
    // Comes before the catalogue so that ids it does not list can still be found.
    if (auto found = find_id(count, id_at, provider)) return found;
    const ProviderCatalogEntry* entry = lookup(provider);
    if (!entry) return std::nullopt;
    if (auto found = find_id(count, id_at, entry->id)) return found;
    for (auto alias : entry->aliases)
        if (auto found = find_id(count, id_at, alias)) return found;
    return std::nullopt;
}

}  // namespace config
