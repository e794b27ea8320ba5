#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "error/io_error.hpp"
#include "platform/tcp.hpp"

namespace platform::detail {

// The system resolver, blocking. With `numeric_only` only literals are accepted and no
// lookup is made.
std::expected<std::vector<SocketAddress>, error::IoError> resolve_blocking(const std::string& host, std::uint16_t port,
                                                                    bool numeric_only);

}  // namespace platform::detail
