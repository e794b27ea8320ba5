/*
 * Does name lookup and TCP probing on Winsock, which both entry points start on first use. A
 * lookup passes the host as UTF-16 and copies the results into SocketAddress records; a probe
 * turns a record back into a sockaddr, connects without blocking and waits in select for the
 * outcome.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/io_error.hpp"
#include "platform/tcp_internal.hpp"
#include "platform/wide_text_windows.hpp"

namespace platform {
namespace {

// Winsock is started once per process and left running until exit.
bool winsock_ready() {
    // The static's initializer runs once even when threads arrive together, and a failed start is
    // remembered, not retried.
    static const bool ready = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

class SocketGuard {
public:
    explicit SocketGuard(SOCKET s) : s_(s) {}
    ~SocketGuard() {
        if (s_ != INVALID_SOCKET) ::closesocket(s_);
    }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;
    SOCKET get() const { return s_; }

private:
    SOCKET s_;
};

// Owns the resolver's list, so it is freed on each return, including when copying into the vector
// throws.
struct AddrInfoList {
    ADDRINFOW* head = nullptr;
    ~AddrInfoList() {
        if (head) ::FreeAddrInfoW(head);
    }
};

std::wstring widen(const std::string& text) { return windows::wide_from_utf8(text); }

}  // namespace

namespace detail {

std::expected<std::vector<SocketAddress>, error::IoError> resolve_blocking(const std::string& host, std::uint16_t port,
                                                                    bool numeric_only) {
    if (!winsock_ready()) return std::unexpected(error::IoError::described("Winsock could not be started"));
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
    AddrInfoList list;
    const std::wstring name = widen(host);
    const std::wstring service = std::to_wstring(port);
    const int rc = ::GetAddrInfoW(name.c_str(), service.c_str(), &hints, &list.head);
    if (rc != 0) return std::unexpected(io_error_from_code(rc));
    std::vector<SocketAddress> addresses;
    for (const ADDRINFOW* it = list.head; it; it = it->ai_next) {
        if (it->ai_addrlen > sizeof(SocketAddress::bytes)) continue;
        SocketAddress address;
        std::memcpy(address.bytes.data(), it->ai_addr, it->ai_addrlen);
        address.size = static_cast<std::uint32_t>(it->ai_addrlen);
        addresses.push_back(address);
    }
    return addresses;
}

}  // namespace detail

bool tcp_connect_probe(const SocketAddress& address, std::chrono::milliseconds timeout) {
    if (!winsock_ready()) return false;
    sockaddr_storage storage{};
    std::memcpy(&storage, address.bytes.data(), address.size);
    const auto* target = reinterpret_cast<const sockaddr*>(&storage);
    SocketGuard socket(::socket(target->sa_family, SOCK_STREAM, IPPROTO_TCP));
    if (socket.get() == INVALID_SOCKET) return false;
    u_long non_blocking = 1;
    if (::ioctlsocket(socket.get(), FIONBIO, &non_blocking) != 0) return false;
    if (::connect(socket.get(), target, static_cast<int>(address.size)) == 0) return true;
    // WSAEWOULDBLOCK means the attempt is under way; another code means it failed at once.
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable;
    // Winsock reports a failed connection attempt in the exception set, not the writable one, so
    // both are watched.
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket.get(), &writable);
    FD_SET(socket.get(), &failed);
    // timeval takes whole seconds and the rest in microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>((timeout.count() % 1000) * 1000)};
    // Winsock ignores the first argument; 0 means the time ran out and a negative value an error.
    if (::select(0, nullptr, &writable, &failed, &wait) <= 0) return false;
    return FD_ISSET(socket.get(), &writable) && !FD_ISSET(socket.get(), &failed);
}

}  // namespace platform
