#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/context/credential_source.hpp"

// Which providers have a usable credential, and from where, taken once off the main thread
// with every snapshot load so that views and update never read auth.json or wait on its lock.
// It keeps no secret: only provider ids, whether their stored credential was usable when the
// index was built, and the names of API-key environment variables that held a value.

namespace desktop {

class CredentialIndex {
public:
    // One stored credential of auth.json: its provider id as stored, and whether it yields a
    // key that is not blank after trimming.
    struct StoredCredential {
        std::string provider_id;
        bool usable = false;
        bool operator==(const StoredCredential&) const = default;
    };
    // A catalogue provider whose API-key variable holds a non-blank value.
    struct EnvCredential {
        std::string provider_id;  // catalogue id
        std::string variable;     // the first such variable in catalogue order
        bool operator==(const EnvCredential&) const = default;
    };

    CredentialIndex() = default;
    CredentialIndex(std::vector<StoredCredential> stored, std::vector<EnvCredential> env)
        : stored_(std::move(stored)), env_(std::move(env)) {}

    // Reads the environment and auth.json of the agent directory (under its shared lock). An
    // auth.json that cannot be loaded counts as holding nothing. Blocks; call it off the main
    // thread.
    static CredentialIndex build();

    // The answer for any provider name, a typed one included: blank → none; a catalogue
    // provider's first set API-key variable; else a usable credential that auth.json holds
    // under the name (exactly, then ignoring ASCII case, then under the catalogue id and
    // aliases); else none.
    ProviderCredentialSource source(std::string_view provider) const;
    bool has_credential(std::string_view provider) const { return source(provider).found(); }

    const std::vector<StoredCredential>& stored() const { return stored_; }
    const std::vector<EnvCredential>& env() const { return env_; }
    bool operator==(const CredentialIndex&) const = default;

private:
    const StoredCredential* find_stored(std::string_view id) const;

    std::vector<StoredCredential> stored_;  // in auth.json's order
    std::vector<EnvCredential> env_;
};

void write_debug(std::string& out, const std::shared_ptr<const CredentialIndex>& index);

}  // namespace desktop
