#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace desktop {

// How long a host name may take to resolve before a probe gives up on it.
inline constexpr std::chrono::milliseconds kResolveBudget{1000};

// Whether a TCP connection to `host` and `port` can be made: `host` is a name, an IPv4
// literal or a bracketed IPv6 literal; at most the first three resolved addresses are
// tried, each for `connect_timeout`. A name that does not resolve within kResolveBudget,
// or resolves to nothing, is unreachable.
bool probe_tcp_host(std::string_view host, std::uint16_t port, std::chrono::milliseconds connect_timeout);

}  // namespace desktop
