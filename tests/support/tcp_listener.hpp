#pragma once

// A TCP listener on the loopback interface for reachability tests, and a port where
// nothing listens.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>

namespace test_support {

class LoopbackListener {
public:
    LoopbackListener() : acceptor_(context_, {boost::asio::ip::address_v4::loopback(), 0}) {}
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
};

// A loopback port that was free a moment ago: bound, then released.
inline std::uint16_t closed_loopback_port() {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::address_v4::loopback(), 0});
    const auto port = acceptor.local_endpoint().port();
    acceptor.close();
    return port;
}

}  // namespace test_support
