#include <memory>

#include "desktop/context/credential_source.hpp"
#include "desktop/control_plane/environment.hpp"

namespace desktop::control_plane {

BuildEnvironment BuildEnvironment::from_load(const LoadEnvironment& load) {
    auto lookup = std::make_shared<CredentialLookup>(load);
    return {load.now_ms, [lookup](std::string_view provider) { return lookup->has_credential(provider); }};
}

BuildEnvironment BuildEnvironment::process() { return from_load(LoadEnvironment::real()); }

}  // namespace desktop::control_plane
