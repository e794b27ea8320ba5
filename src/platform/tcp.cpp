#include "platform/tcp.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "platform/tcp_internal.hpp"
#include "platform/thread.hpp"

namespace platform {
namespace {

using Resolved = std::expected<std::vector<SocketAddress>, error::IoError>;

// Shared between the caller and the resolver thread; whoever leaves last frees it.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Resolved> result;
};

// The resolver thread needs little stack.
constexpr std::size_t kResolverStackSize = 256 * 1024;

}  // namespace

std::expected<std::vector<SocketAddress>, error::IoError> resolve_tcp(std::string_view host, std::uint16_t port,
                                                               std::chrono::milliseconds timeout) {
    // Brackets belong to URLs; some resolvers (Windows') would take "[::1]" as a literal.
    if (host.find_first_of("[]") != std::string_view::npos)
        return std::unexpected(error::IoError::described(fmt::format("not a host name or address: {}", host)));
    std::string name(host);
    if (auto literal = detail::resolve_blocking(name, port, true)) return literal;

    auto pending = std::make_shared<Pending>();
    auto thread = Thread::start(
        [pending, name, port] {
            auto result = detail::resolve_blocking(name, port, false);
            std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->done.notify_all();
        },
        kResolverStackSize);
    if (!thread) return std::unexpected(thread.error());
    // The lookup cannot be interrupted, so a slow one is left to finish by itself.
    thread->detach();

    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait_for(lock, timeout, [&] { return pending->result.has_value(); }))
        return std::unexpected(error::IoError::described("name resolution timed out"));
    return std::move(*pending->result);
}

}  // namespace platform
