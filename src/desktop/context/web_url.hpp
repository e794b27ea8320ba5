#pragma once

// URL checks with the behaviour of a browser's URL parser where the gateway and settings
// checks rely on it: leading and trailing controls and spaces are dropped, tabs and line
// breaks removed, the scheme and host lower-cased, "\" read as "/" and any number of
// slashes accepted after the scheme of http(s), ws(s) and ftp, a special URL needs a
// host, ports above 65535 are refused and a scheme's default port is not kept.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

struct WebUrl {
    std::string scheme;               // lower case
    std::optional<std::string> host;  // lower case; an IPv6 address in brackets
    std::optional<std::uint16_t> port;  // explicit and not the scheme's default
    std::string path;
};

// Parses an absolute URL; the error text says what is wrong ("relative URL without a
// base", "empty host", "invalid port number", or the parser's own message).
std::expected<WebUrl, std::string> parse_web_url(std::string_view text);

// 80 for http and ws, 443 for https and wss, 21 for ftp; none for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace desktop
