#pragma once

#include <cstdint>
#include <functional>

namespace session {

// The UTC wall clock in milliseconds since the Unix epoch; tests pass a fixed one.
using WallClock = std::function<std::int64_t()>;

// The system's wall clock: whole seconds times 1000 plus the elapsed whole milliseconds.
std::int64_t system_now_ms();

}  // namespace session
