#pragma once

#include <optional>

#include "desktop/app/desktop_task.hpp"

namespace desktop {

// What a handler returns: the one task it starts, or none.
using UpdateResult = std::optional<DesktopTask>;

}  // namespace desktop
