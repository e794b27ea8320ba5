#include "desktop/context/credential_source.hpp"

#include "config/provider_catalog.hpp"
#include "text/utf8.hpp"

namespace desktop {
namespace {

std::optional<std::string> key_variable(std::string_view provider, const LoadEnvironment& env) {
    const auto* entry = config::lookup(provider);
    if (!entry) return std::nullopt;
    for (auto name : entry->auth_env_keys) {
        auto value = env.env(name);
        if (value && !text::trim_unicode_space(*value).empty()) return std::string(name);
    }
    return std::nullopt;
}

std::optional<config::AuthStorage> load_auth_store(const LoadEnvironment& env) {
    const auto path = agent_dir(env) / "auth.json";
    // Something other than a file under that name (a pipe would block the read) holds no credential.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return std::nullopt;
    auto store = config::AuthStorage::load(path);
    if (!store) return std::nullopt;
    return std::move(*store);
}

ProviderCredentialSource answer(std::string_view provider, const LoadEnvironment& env,
                                const std::function<const config::AuthStorage*()>& store) {
    if (provider.empty()) return ProviderCredentialSource::none();
    if (auto name = key_variable(provider, env)) return ProviderCredentialSource::env_var_named(std::move(*name));
    const config::AuthStorage* auth = store();
    if (!auth) return ProviderCredentialSource::none();
    const config::AuthCredential* credential = auth->get(provider);
    if (!credential) return ProviderCredentialSource::none();
    auto secret = credential->usable_api_key(env.now_ms());
    if (!secret || text::trim_unicode_space(*secret).empty()) return ProviderCredentialSource::none();
    return ProviderCredentialSource::auth_json();
}

}  // namespace

ProviderCredentialSource provider_credential_source(std::string_view provider, const LoadEnvironment& env) {
    std::optional<config::AuthStorage> loaded;
    bool tried = false;
    return answer(text::trim_unicode_space(provider), env, [&]() -> const config::AuthStorage* {
        if (!tried) loaded = load_auth_store(env), tried = true;
        return loaded ? &*loaded : nullptr;
    });
}

ProviderCredentialSource provider_credential_source(std::string_view provider) {
    return provider_credential_source(provider, LoadEnvironment::real());
}

ProviderCredentialSource CredentialLookup::source(std::string_view provider) {
    const auto name = text::trim_unicode_space(provider);
    if (auto it = answers_.find(name); it != answers_.end()) return it->second;
    auto result = answer(name, env_, [this] { return auth_store(); });
    answers_.emplace(std::string(name), result);
    return result;
}

const config::AuthStorage* CredentialLookup::auth_store() {
    if (!auth_loaded_) {
        auth_ = load_auth_store(env_);
        auth_loaded_ = true;
    }
    return auth_ ? &*auth_ : nullptr;
}

}  // namespace desktop
