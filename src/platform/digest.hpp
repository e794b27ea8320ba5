#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

namespace platform {

using Sha256Digest = std::array<unsigned char, 32>;

// SHA-256 of the bytes of `pieces`, one after the other. The system's hash service only
// fails when it is broken or out of memory; the process aborts then.
Sha256Digest sha256(std::initializer_list<std::string_view> pieces);

}  // namespace platform
