/*
 * Makes the environment of a control-plane build from that of a snapshot load, taking over its
 * clock and local time format. Each factory ends in the one that receives a credential lookup.
 */
#include <memory>

#include "desktop/context/credential_source.hpp"
#include "desktop/control_plane/environment.hpp"

namespace desktop::control_plane {

BuildEnvironment BuildEnvironment::from_load(const LoadEnvironment& load) {
    return from_load(load, std::make_shared<CredentialLookup>(load));
}

BuildEnvironment BuildEnvironment::from_load(const LoadEnvironment& load, std::shared_ptr<CredentialLookup> credentials) {
    // The closure shares ownership of the lookup, so copies of the environment use the same one
    // and keep it alive. The pointer must not be null once a provider is asked about.
    return {load.now_ms,
            [credentials = std::move(credentials)](std::string_view provider) {
                return credentials->has_credential(provider);
            },
            load.format_local_time};
}

BuildEnvironment BuildEnvironment::process() { return from_load(LoadEnvironment::real()); }

}  // namespace desktop::control_plane
