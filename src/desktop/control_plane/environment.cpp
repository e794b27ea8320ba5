/*
 * Subtracts 64-bit integers with a compiler builtin that detects overflow.
 */
#include "desktop/control_plane/environment.hpp"

#include <limits>

namespace desktop::control_plane {

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    // Subtracting a negative can overflow only upwards, subtracting a positive only downwards.
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace desktop::control_plane
