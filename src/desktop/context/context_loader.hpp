#pragma once

#include "desktop/context/load_environment.hpp"
#include "desktop/model/context.hpp"

namespace desktop {

// One complete DesktopContext from the working directory, the environment and the
// settings, models, credential, skill and workspace files found from there. Reads only;
// whatever cannot be read is left at its default. Never fails.
DesktopContext load_desktop_context(const LoadEnvironment& env);

// The same on the real machine.
DesktopContext load_desktop_context();

}  // namespace desktop
