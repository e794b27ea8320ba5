#pragma once

#include <cstdint>
#include <string>

namespace desktop {

// A byte count for display: "512 B" below 1024, else the value in KB, MB, GB or TB (the
// largest unit below 1024, TB at most) with one decimal: "1.5 KB", "1024.0 TB".
std::string format_byte_size(std::uint64_t bytes);

}  // namespace desktop
