/*
 * Truncates the system clock's time since its epoch to whole milliseconds.
 */
#include "session/wall_clock.hpp"

#include <chrono>

namespace session {

std::int64_t system_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace session
