#pragma once

// The URL checks of the editors: an absolute URL's scheme and host, or the parser's
// message.

#include <expected>
#include <string>
#include <string_view>

namespace desktop::settings {

struct ParsedUrl {
    std::string scheme;  // lower-cased
    std::string host;
};

// Parses `text` as an absolute URL (RFC 3986 through Boost.URL). Where WHATWG parsing
// differs for the inputs the editors care about: a scheme is required (a bare
// "host:port" parses with "host" as its scheme and is then refused for that scheme),
// and "http://" without a host parses with an empty host, which the callers refuse.
std::expected<ParsedUrl, std::string> parse_absolute_url(std::string_view text);

}  // namespace desktop::settings
