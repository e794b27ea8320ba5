/*
 * Builds the credential probe once, on the first call, and hands every caller a reference to that
 * same object.
 */
#include "desktop/context/credential_source.hpp"
#include "desktop/lanes/route_checks.hpp"

namespace desktop::lanes {

const CredentialProbe& process_credentials() {
    static const CredentialProbe probe = [](std::string_view provider) {
        return provider_credential_source(provider).found();
    };
    return probe;
}

}  // namespace desktop::lanes
