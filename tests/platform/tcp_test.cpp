/*
 * Checks address resolution and connection probing with a loopback listener, literal addresses and
 * short time limits. Each probe goes to the first address resolve_tcp returned, so resolving must
 * succeed before there is anything to connect to. Both calls take their own limit, and the last
 * two tests measure elapsed time as well as the answer.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/tcp.hpp"
#include "support/tcp_listener.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A failed resolution, an empty list and a failed connection all come back as false, so a false
// does not tell which step failed.
bool reachable(std::string_view host, std::uint16_t port) {
    auto addresses = resolve_tcp(host, port, 1000ms);
    // The empty check must come before front(), which is undefined on an empty list.
    if (!addresses || addresses->empty()) return false;
    return tcp_connect_probe(addresses->front(), 250ms);
}

TEST(Tcp, ConnectsToAListenerAndNotToAClosedPort) {
    // The listener has to outlive the probe, since its port is open only while it lives.
    test_support::LoopbackListener listener;
    EXPECT_TRUE(reachable("127.0.0.1", listener.port()));
    EXPECT_FALSE(reachable("127.0.0.1", test_support::closed_loopback_port()));
}

TEST(Tcp, LiteralsResolveWithoutTheResolver) {
    auto v4 = resolve_tcp("192.0.2.7", 80, 0ms);  // no time at all: only a literal can answer
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->size(), 1u);
    auto v6 = resolve_tcp("::1", 443, 0ms);
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->size(), 1u);
    EXPECT_FALSE(resolve_tcp("[::1]", 443, 0ms));  // brackets belong to URLs, not to addresses
}

TEST(Tcp, AnUnansweredConnectionEndsWithinItsTimeOut) {
    auto address = resolve_tcp("192.0.2.1", 9, 0ms);  // TEST-NET-1: never answers
    ASSERT_TRUE(address);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tcp_connect_probe(address->front(), 150ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(Tcp, AResolverThatDoesNotAnswerInTimeIsGivenUp) {
    const auto start = std::chrono::steady_clock::now();
    auto result = resolve_tcp("name-that-does-not-exist.invalid", 80, 1ms);
    EXPECT_FALSE(result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

}  // namespace
}  // namespace platform
