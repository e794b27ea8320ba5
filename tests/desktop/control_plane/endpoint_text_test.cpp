/*
 * Checks that redact_endpoint strips user info, query and fragment from an endpoint while keeping
 * its scheme, host, port and path.
 */
#include "desktop/control_plane/endpoint_text.hpp"

#include <gtest/gtest.h>
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class RedactEndpoint : public test_support::KivoTree {};

TEST_F(RedactEndpoint, DropsUserInfoQueryAndFragment) {
    // User info ends at the last @ before the path: "user:pa@ss@" goes as a whole, while the @ in
    // "/a@b" stays. An endpoint without a scheme is treated alike, and plain text comes back
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Loopback only · local desktop access", "Loopback only · local desktop access"},
        {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
        {"https://user:pa@ss@gw.example.com/x?key=1", "https://gw.example.com/x"},
        {"https://gw.example.com?token=abc", "https://gw.example.com"},
        {"https://gw.example.com/a@b", "https://gw.example.com/a@b"},
        {"admin:pw@gw.example.com:9000/path", "gw.example.com:9000/path"},
        {"https://gw.example.com#frag", "https://gw.example.com"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(redact_endpoint(in), out) << in;
}

}  // namespace
}  // namespace desktop::control_plane
