/*
 * Resolves host names through getaddrinfo and tests whether an address accepts a TCP connection.
 * The addresses are copied into SocketAddress records, so the resolver's list can be freed on
 * return, and a probe later rebuilds a sockaddr from such a record. The probe connects without
 * blocking and lets poll enforce the time limit; guard objects release the socket and the list on
 * every return path.
 */
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/tcp_internal.hpp"

namespace platform {
namespace {

class SocketGuard {
public:
    explicit SocketGuard(int fd) : fd_(fd) {}
    ~SocketGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

struct AddrInfoList {
    addrinfo* head = nullptr;
    ~AddrInfoList() {
        if (head) ::freeaddrinfo(head);
    }
};

// Fixes the deadline once, so a poll restarted after a signal gets only the time that is left: a
// signal 300 ms into a 1000 ms wait leaves about 700.
bool wait_writable(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return false;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace

namespace detail {

std::expected<std::vector<SocketAddress>, error::IoError> resolve_blocking(const std::string& host, std::uint16_t port,
                                                                    bool numeric_only) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
    AddrInfoList list;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list.head);
    if (rc != 0) return std::unexpected(error::IoError::described(::gai_strerror(rc)));
    std::vector<SocketAddress> addresses;
    for (const addrinfo* it = list.head; it; it = it->ai_next) {
        // An address too long for the record is skipped whole, so a successful lookup can still
        // give an empty list.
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
    sockaddr_storage storage{};
    std::memcpy(&storage, address.bytes.data(), address.size);
    const auto* target = reinterpret_cast<const sockaddr*>(&storage);
    SocketGuard socket(::socket(target->sa_family, SOCK_STREAM, 0));
    if (socket.get() < 0) return false;
    (void)::fcntl(socket.get(), F_SETFD, FD_CLOEXEC);
    const int flags = ::fcntl(socket.get(), F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (::connect(socket.get(), target, static_cast<socklen_t>(address.size)) == 0) return true;
    // After either code the connection attempt goes on in the background, so its outcome has to be
    // awaited.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    if (!wait_writable(socket.get(), timeout)) return false;
    // A refused connection also ends the wait, so being ready is not success; SO_ERROR tells the
    // two apart.
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    return error == 0;
}

}  // namespace platform
