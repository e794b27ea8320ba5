#pragma once

// Short TCP reachability checks: name resolution with a time limit and a connection
// attempt with a time-out. Nothing is sent; a connection is closed as soon as it stands.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "error/io_error.hpp"

namespace platform {

// One resolved socket address (the OS's own address record, copied).
struct SocketAddress {
    alignas(8) std::array<unsigned char, 128> bytes{};
    std::uint32_t size = 0;
};

// The TCP addresses of `host` (an IPv4 or IPv6 literal without brackets, or a name) and
// `port`, in resolver order. A literal is converted directly. A name goes to the system
// resolver on a helper thread; when no answer has come after `timeout` the call gives up
// with an error and the helper finishes on its own, so a hung resolver never holds the
// caller longer than `timeout`.
std::expected<std::vector<SocketAddress>, error::IoError> resolve_tcp(std::string_view host, std::uint16_t port,
                                                               std::chrono::milliseconds timeout);

// Whether a TCP connection to `address` completes within `timeout`. The socket is closed
// at once either way.
bool tcp_connect_probe(const SocketAddress& address, std::chrono::milliseconds timeout);

}  // namespace platform
