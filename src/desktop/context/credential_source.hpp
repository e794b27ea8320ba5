#pragma once

// Where a usable credential for a provider would come from: one of the provider's API-key
// environment variables, or the credential file auth.json of the agent directory.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "config/auth_storage.hpp"
#include "desktop/context/load_environment.hpp"

namespace desktop {

struct ProviderCredentialSource {
    enum class Kind : std::uint8_t { None, AuthJson, EnvVar };
    Kind kind = Kind::None;
    std::string env_var;  // the variable's name (never its value) for EnvVar

    static ProviderCredentialSource none() { return {}; }
    static ProviderCredentialSource auth_json() { return {Kind::AuthJson, {}}; }
    static ProviderCredentialSource env_var_named(std::string name) { return {Kind::EnvVar, std::move(name)}; }

    bool found() const { return kind != Kind::None; }
    bool operator==(const ProviderCredentialSource&) const = default;
};

// The provider name trimmed; blank gives None. The first of the catalogue's API-key
// variables of the provider that is set and not blank gives EnvVar; else auth.json, read
// under its shared lock, when it holds a credential for the name (exact, any case, then
// the catalogue's id and aliases) with a non-blank usable secret; else None. A store that
// cannot be loaded gives None. Writes nothing, never fails.
ProviderCredentialSource provider_credential_source(std::string_view provider, const LoadEnvironment& env);

// The same on the real machine.
ProviderCredentialSource provider_credential_source(std::string_view provider);

// provider_credential_source for the many questions of one snapshot load: the answers
// are remembered by trimmed name, and auth.json is read at most once. Not thread-safe;
// make one per load.
class CredentialLookup {
public:
    explicit CredentialLookup(LoadEnvironment env) : env_(std::move(env)) {}

    ProviderCredentialSource source(std::string_view provider);
    bool has_credential(std::string_view provider) { return source(provider).found(); }

private:
    const config::AuthStorage* auth_store();

    LoadEnvironment env_;
    std::map<std::string, ProviderCredentialSource, std::less<>> answers_;
    bool auth_loaded_ = false;
    std::optional<config::AuthStorage> auth_;
};

}  // namespace desktop
