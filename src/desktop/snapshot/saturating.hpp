#pragma once

// Arithmetic on numbers read from files, which may hold any value: nothing wraps.

#include <cstdint>
#include <limits>

namespace desktop {

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace desktop
