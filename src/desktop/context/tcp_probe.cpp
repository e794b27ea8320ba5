/*
 * Answers whether a host accepts TCP connections by resolving it once and trying the addresses in
 * the order received until one connects.
 */
#include "desktop/context/tcp_probe.hpp"

#include <algorithm>

#include "platform/tcp.hpp"

namespace desktop {

bool probe_tcp_host(std::string_view host, std::uint16_t port, std::chrono::milliseconds connect_timeout) {
    // The resolver gets the literal without its brackets: "[::1]" becomes "::1", and "[]" becomes
    // empty and fails below.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    auto addresses = platform::resolve_tcp(host, port, kResolveBudget);
    if (!addresses) return false;
    const auto tried = std::min<std::size_t>(addresses->size(), 3);
    for (std::size_t i = 0; i < tried; ++i) {
        if (platform::tcp_connect_probe((*addresses)[i], connect_timeout)) return true;
    }
    return false;
}

}  // namespace desktop
