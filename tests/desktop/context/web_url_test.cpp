#include <gtest/gtest.h>

#include "desktop/context/web_url.hpp"

namespace desktop {
namespace {

// Where a strict RFC 3986 reading and a browser's URL parser differ, the checks follow
// the browser.
TEST(WebUrl, FollowsTheBrowserWhereRfc3986Differs) {
    struct Case {
        std::string_view input;
        std::string_view scheme;
        std::optional<std::string> host;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"HTTP://Example.COM/Path", "http", "example.com", std::nullopt},   // case folded
        {"  https://example.com  ", "https", "example.com", std::nullopt},  // outer spaces dropped
        {"http://exa\tmple.com/\n", "http", "example.com", std::nullopt},   // tabs and breaks removed
        {"http:\\\\example.com\\a", "http", "example.com", std::nullopt},   // backslashes are slashes
        {"http:example.com", "http", "example.com", std::nullopt},          // slashes optional
        {"https:////example.com", "https", "example.com", std::nullopt},    // and repeatable
        {"http://example.com:80/", "http", "example.com", std::nullopt},    // default port dropped
        {"https://example.com:443", "https", "example.com", std::nullopt},
        {"https://example.com:80", "https", "example.com", 80},
        {"http://[::1]:8080/", "http", "[::1]", 8080},                        // IPv6 keeps its brackets
        {"http://[FE80::1]", "http", "[fe80::1]", std::nullopt},
        {"http://user:pw@host:81", "http", "host", 81},
        {"http://host:/x", "http", "host", std::nullopt},                    // an empty port is none
        {"mailto:someone@example.com", "mailto", std::nullopt, std::nullopt},  // not special: no host needed
        {"gateway.local:8080", "gateway.local", std::nullopt, std::nullopt},   // a scheme, not a host
    };
    for (const auto& c : cases) {
        auto url = parse_web_url(c.input);
        ASSERT_TRUE(url) << c.input << ": " << url.error();
        EXPECT_EQ(url->scheme, c.scheme) << c.input;
        EXPECT_EQ(url->host, c.host) << c.input;
        EXPECT_EQ(url->port, c.port) << c.input;
    }
}

TEST(WebUrl, RefusesWhatTheBrowserRefuses) {
    struct Case {
        std::string_view input;
        std::optional<std::string_view> error;  // none: the parser's own text
    };
    const Case cases[] = {
        {"example.com", "relative URL without a base"},
        {"", "relative URL without a base"},
        {"1http://x", "relative URL without a base"},
        {"http://", "empty host"},
        {"https:///", "empty host"},
        {"http://user@:80/", "empty host"},
        {"http://example.com:65536", "invalid port number"},
        {"http://example.com:8x", "invalid port number"},  // a URI reading takes "x" as the path
        {"http://exa mple.com", std::nullopt},
        {"http://[::1", std::nullopt},
        {"http://a<b", std::nullopt},
    };
    for (const auto& c : cases) {
        auto url = parse_web_url(c.input);
        ASSERT_FALSE(url) << c.input;
        EXPECT_FALSE(url.error().empty()) << c.input;
        if (c.error) {
            EXPECT_EQ(url.error(), *c.error) << c.input;
        }
    }
}

TEST(WebUrl, DefaultPorts) {
    EXPECT_EQ(default_port("http"), 80);
    EXPECT_EQ(default_port("ws"), 80);
    EXPECT_EQ(default_port("https"), 443);
    EXPECT_EQ(default_port("wss"), 443);
    EXPECT_EQ(default_port("ftp"), 21);
    EXPECT_EQ(default_port("gopher"), std::nullopt);
}

}  // namespace
}  // namespace desktop
