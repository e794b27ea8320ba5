/*
 * Scales a byte count down by 1024 until it fits a unit, for display.
 */
#include "desktop/common/byte_size.hpp"

#include <fmt/format.h>

#include <array>

namespace desktop {

std::string format_byte_size(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    static constexpr std::array<const char*, 4> kUnits{"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // 1536 gives 1.5 and stays in KB; 1048576 gives 1024.0, is divided again and prints "1.0 MB".
    // The unit bound keeps the index inside the array.
    while (value >= 1024.0 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    return fmt::format("{:.1f} {}", value, kUnits[unit]);
}

}  // namespace desktop
