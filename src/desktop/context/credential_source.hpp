#pragma once

// Where a usable credential for a provider would come from: one of the provider's API-key
// environment variables, or the credential file auth.json of the agent directory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// What one read of the environment and auth.json tells about credentials, without any
// secret: the stored credentials' ids (auth.json's order) with whether each yielded a
// usable key that is not blank, the masked preview of each usable key ("••••" and at most
// its last four characters), and for each catalogue provider the first of its API-key
// variables that is set and not blank.
class CredentialFacts {
public:
    struct Stored {
        std::string provider_id;
        bool usable = false;
        bool operator==(const Stored&) const = default;
    };
    struct EnvKey {
        std::string provider_id;  // catalogue id
        std::string variable;
        bool operator==(const EnvKey&) const = default;
    };

    CredentialFacts() = default;
    CredentialFacts(std::vector<Stored> stored, std::vector<EnvKey> env, std::vector<std::string> previews = {})
        : stored_(std::move(stored)), env_(std::move(env)), previews_(std::move(previews)) {}

    // Reads the environment and auth.json of the agent directory, under its shared lock. A
    // store that cannot be loaded (or is no regular file) holds nothing.
    static CredentialFacts read(const LoadEnvironment& env);

    // The provider name trimmed; blank gives None. The provider's catalogue variable gives
    // EnvVar; else a usable stored credential under the name (exact, any case, then the
    // catalogue's id and aliases) gives AuthJson; else None.
    ProviderCredentialSource source(std::string_view provider) const;

    // The masked preview of the usable key stored for the provider (found as `source` finds
    // it); none for a blank provider, no stored credential or no usable key.
    std::optional<std::string> key_preview(std::string_view provider) const;

    const std::vector<Stored>& stored() const { return stored_; }
    const std::vector<EnvKey>& env() const { return env_; }
    bool operator==(const CredentialFacts&) const = default;

private:
    std::vector<Stored> stored_;
    std::vector<EnvKey> env_;
    std::vector<std::string> previews_;  // one per stored credential; empty text: no usable key
};

// "••••" followed by the last four characters of the trimmed key (all of them when shorter).
std::string masked_key_preview(std::string_view key);

// `CredentialFacts::read` and its answer for one provider. Writes nothing, never fails.
ProviderCredentialSource provider_credential_source(std::string_view provider, const LoadEnvironment& env);

// The same on the real machine.
ProviderCredentialSource provider_credential_source(std::string_view provider);

// The credential questions of one snapshot load: the facts are read at the first question
// and serve every later one, so auth.json is read at most once. Not thread-safe; make one
// per load.
class CredentialLookup {
public:
    explicit CredentialLookup(LoadEnvironment env) : env_(std::move(env)) {}

    ProviderCredentialSource source(std::string_view provider) { return facts().source(provider); }
    bool has_credential(std::string_view provider) { return source(provider).found(); }
    const CredentialFacts& facts();

private:
    LoadEnvironment env_;
    std::optional<CredentialFacts> facts_;
};

}  // namespace desktop
