#include "desktop/app/credential_index.hpp"

#include <string>

#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "config/provider_catalog.hpp"
#include "desktop/common/text.hpp"
#include "platform/environment.hpp"

namespace desktop {
namespace {

std::vector<CredentialIndex::StoredCredential> read_stored() {
    std::vector<CredentialIndex::StoredCredential> stored;
    auto store = config::AuthStorage::load(config::default_auth_path());
    if (!store) return stored;
    for (const auto& [id, credential] : store->credentials) {
        auto key = credential.usable_api_key();
        stored.push_back({id, key && !desktop::is_blank(*key)});
    }
    return stored;
}

std::vector<CredentialIndex::EnvCredential> read_env() {
    std::vector<CredentialIndex::EnvCredential> env;
    for (const auto& entry : config::entries()) {
        for (auto name : entry.auth_env_keys) {
            auto value = platform::env_unicode(std::string(name).c_str());
            if (value && !desktop::is_blank(*value)) {
                env.push_back({std::string(entry.id), std::string(name)});
                break;
            }
        }
    }
    return env;
}

}  // namespace

CredentialIndex CredentialIndex::build() { return CredentialIndex(read_stored(), read_env()); }

// The lookup order of the credential store: exact id, then the first id equal ignoring ASCII
// case.
const CredentialIndex::StoredCredential* CredentialIndex::find_stored(std::string_view id) const {
    for (const auto& entry : stored_)
        if (entry.provider_id == id) return &entry;
    for (const auto& entry : stored_)
        if (config::equals_ignore_ascii_case(entry.provider_id, id)) return &entry;
    return nullptr;
}

ProviderCredentialSource CredentialIndex::source(std::string_view provider) const {
    const std::string_view name = desktop::trim(provider);
    if (name.empty()) return ProviderCredentialSource::none();
    const config::ProviderCatalogEntry* entry = config::lookup(name);
    if (entry) {
        for (const auto& env : env_)
            if (env.provider_id == entry->id) return ProviderCredentialSource::env_var_named(env.variable);
    }
    const StoredCredential* stored = find_stored(name);
    if (!stored && entry) {
        stored = find_stored(entry->id);
        for (std::size_t i = 0; !stored && i < entry->aliases.size(); ++i) stored = find_stored(entry->aliases[i]);
    }
    return stored && stored->usable ? ProviderCredentialSource::auth_json() : ProviderCredentialSource::none();
}

void write_debug(std::string& out, const std::shared_ptr<const CredentialIndex>& index) {
    if (!index) {
        out += "CredentialIndex { none }";
        return;
    }
    fmt::format_to(std::back_inserter(out), "CredentialIndex {{ stored: {}, env: {} }}", index->stored().size(),
                   index->env().size());
}

}  // namespace desktop
