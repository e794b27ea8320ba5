#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace desktop {

// A session file's size and modification time (ns), to tell whether it changed; none when it
// cannot be read.
std::optional<std::pair<std::uint64_t, std::int64_t>> session_file_stamp(const std::string& path);

}  // namespace desktop
