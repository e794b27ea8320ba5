/*
 * Wraps the process environment in the callable that loaders take.
 */
#include "desktop/common/env_lookup.hpp"

#include <string>

#include "platform/environment.hpp"

namespace desktop {

EnvLookup process_env_lookup() {
    // A string_view need not end in a null, so c_str() needs the copy.
    return [](std::string_view name) { return platform::env_unicode(std::string(name).c_str()); };
}

}  // namespace desktop
