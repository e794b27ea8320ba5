#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/context/credential_source.hpp"

// Which providers have a usable credential, and from where, taken off the main thread with
// every snapshot load (from the same read of auth.json that the load's sections used) so that
// views and update never read auth.json or wait on its lock. It keeps no secret: only provider
// ids, whether their stored credential was usable when the load read it, the masked preview
// of each usable key (its last four characters), and the names of API-key environment
// variables that held a value.

namespace desktop {

class CredentialIndex {
public:
    using StoredCredential = CredentialFacts::Stored;
    using EnvCredential = CredentialFacts::EnvKey;

    CredentialIndex() = default;
    explicit CredentialIndex(CredentialFacts facts) : facts_(std::move(facts)) {}
    CredentialIndex(std::vector<StoredCredential> stored, std::vector<EnvCredential> env,
                    std::vector<std::string> previews = {})
        : facts_(std::move(stored), std::move(env), std::move(previews)) {}

    // The answer for any provider name, a typed one included (`CredentialFacts::source`).
    ProviderCredentialSource source(std::string_view provider) const { return facts_.source(provider); }
    bool has_credential(std::string_view provider) const { return source(provider).found(); }
    // "••••" and the last characters of the usable key stored for the provider, if any.
    std::optional<std::string> key_preview(std::string_view provider) const { return facts_.key_preview(provider); }

    const std::vector<StoredCredential>& stored() const { return facts_.stored(); }
    const std::vector<EnvCredential>& env() const { return facts_.env(); }
    bool operator==(const CredentialIndex&) const = default;

private:
    CredentialFacts facts_;
};

void write_debug(std::string& out, const std::shared_ptr<const CredentialIndex>& index);

}  // namespace desktop
