/*
 * Answers where a provider's key would come from by gathering facts once and then searching them
 * in memory. One pass over the provider catalogue notes which environment variables are set, and
 * one load of auth.json notes the stored ids, their usability and a masked preview. Lookups
 * consult the environment facts first and the stored ones after. CredentialLookup keeps one set of
 * facts for repeated questions, while the free functions read afresh on each call with a provider
 * name that is not blank.
 */
#include "desktop/context/credential_source.hpp"

#include "config/auth_storage.hpp"
#include "config/credential_match.hpp"
#include "config/provider_catalog.hpp"
#include "text/utf8.hpp"
#include "desktop/common/provider_id.hpp"

namespace desktop {
namespace {

bool blank(std::string_view text) { return text::trim_unicode_space(text).empty(); }

// Records at most one variable per catalogue entry, in the order the entry lists them. With two
// variables, the first set to spaces and the second to a key, the second is recorded; with both
// set to keys, only the first is.
std::vector<CredentialFacts::EnvKey> read_env_keys(const LoadEnvironment& env) {
    std::vector<CredentialFacts::EnvKey> keys;
    for (const auto& entry : config::entries()) {
        for (auto name : entry.auth_env_keys) {
            auto value = env.env(name);
            if (value && !blank(*value)) {
                keys.push_back({std::string(entry.id), std::string(name)});
                break;
            }
        }
    }
    return keys;
}

struct StoredKeys {
    std::vector<CredentialFacts::Stored> stored;
    std::vector<std::string> previews;
};

StoredKeys read_stored(const LoadEnvironment& env) {
    StoredKeys keys;
    auto& stored = keys.stored;
    const auto path = agent_dir(env) / "auth.json";
    // Something other than a file under that name (a pipe would block the read) holds no credential.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return keys;
    auto store = config::AuthStorage::load(path);
    if (!store) return keys;
    const auto now = env.now_ms();
    for (const auto& [id, credential] : store->credentials) {
        auto secret = credential.usable_api_key(now);
        stored.push_back({id, secret && !blank(*secret)});
        // A preview is pushed for every credential, even an empty one, because key_preview uses
        // the index found in the stored list to read this list.
        keys.previews.push_back(secret ? masked_key_preview(*secret) : std::string());
    }
    return keys;
}

}  // namespace

std::string masked_key_preview(std::string_view key) {
    const std::string_view trimmed = text::trim_unicode_space(key);
    // The last four scalar values: step back over continuation bytes.
    std::size_t start = trimmed.size();
    // Each round takes one character, however many bytes it has. For "abcdé" (6 bytes) start goes
    // 6, 4, 3, 2, 1, so the tail is "bcdé"; cutting at four bytes would give only "cdé".
    for (int taken = 0; taken < 4 && start > 0; ++taken) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(trimmed[start]) & 0xC0) == 0x80) --start;
    }
    return "••••" + std::string(trimmed.substr(start));
}

CredentialFacts CredentialFacts::read(const LoadEnvironment& env) {
    auto keys = read_stored(env);
    return CredentialFacts(std::move(keys.stored), read_env_keys(env), std::move(keys.previews));
}

std::optional<std::string> CredentialFacts::key_preview(std::string_view provider) const {
    const std::string_view name = text::trim_unicode_space(provider);
    if (name.empty()) return std::nullopt;
    const auto found = config::find_credential_id(
        stored_.size(), [this](std::size_t i) { return std::string_view(stored_[i].provider_id); }, name);
    // The constructor lets callers leave the previews out, so the index is checked against their
    // count as well.
    if (!found || *found >= previews_.size() || previews_[*found].empty()) return std::nullopt;
    return previews_[*found];
}

ProviderCredentialSource CredentialFacts::source(std::string_view provider) const {
    const ProviderId id(provider);
    const std::string_view name = id.name();
    if (name.empty()) return ProviderCredentialSource::none();
    // A provider outside the catalogue has no entry, so it skips the environment and can only be
    // found among the stored credentials.
    if (const auto* entry = id.entry()) {
        for (const auto& key : env_)
            if (key.provider_id == entry->id) return ProviderCredentialSource::env_var_named(key.variable);
    }
    const auto found = config::find_credential_id(
        stored_.size(), [this](std::size_t i) { return std::string_view(stored_[i].provider_id); }, name);
    // Only the one match counts: when it is not usable the answer is none, and no further stored
    // credential is tried.
    return found && stored_[*found].usable ? ProviderCredentialSource::auth_json() : ProviderCredentialSource::none();
}

ProviderCredentialSource provider_credential_source(std::string_view provider, const LoadEnvironment& env) {
    // Answering a blank name here spares the read of auth.json.
    if (blank(provider)) return ProviderCredentialSource::none();
    return CredentialFacts::read(env).source(provider);
}

ProviderCredentialSource provider_credential_source(std::string_view provider) {
    return provider_credential_source(provider, LoadEnvironment::real());
}

const CredentialFacts& CredentialLookup::facts() {
    // Later changes to the environment or auth.json are not seen by this object. The returned
    // reference points into it and must not outlive it.
    if (!facts_) facts_ = CredentialFacts::read(env_);
    return *facts_;
}

}  // namespace desktop
