/*
 * Turns URL text into scheme, host, port and path in two stages: the text is first rewritten into
 * a form that a strict URI grammar accepts, then Boost.URL parses it. Special schemes get the
 * heavier rewriting plus early host and port checks, while other schemes reach the parser with
 * only their scheme lower-cased. Host, port and path of the result come from the parser, not from
 * the rewriting. The order matters, because the helpers expect stripped text and a scheme already
 * in lower case.
 */
#include "desktop/context/web_url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>
#include <array>
#include <charconv>

#include "text/ascii_case.hpp"

namespace desktop {
namespace {

constexpr std::array<std::string_view, 6> kSpecialSchemes{"http", "https", "ws", "wss", "ftp", "file"};

// Compares exactly, so the scheme must be lower-cased before the call.
bool is_special(std::string_view scheme) {
    return std::ranges::find(kSpecialSchemes, scheme) != kSpecialSchemes.end();
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) { return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Leading and trailing C0 controls and spaces go; tabs and line breaks go everywhere.
std::string strip_input(std::string_view text) {
    auto is_edge = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && is_edge(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_edge(text.back())) text.remove_suffix(1);
    std::string out;
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

// Position of the colon that ends the scheme. The text before it must start with a letter and hold
// scheme characters only, so "1a:b" and "a/b:c" have no scheme.
std::optional<std::size_t> scheme_end(std::string_view text) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text.front())) return std::nullopt;
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char))
        return std::nullopt;
    return colon;
}

// "scheme:" + rest of a special URL in the form "scheme://authority/path…".
std::expected<std::string, std::string> special_form(const std::string& scheme, std::string rest) {
    // Backslashes are replaced only before the query or fragment: "a\b?c\d" becomes "a/b?c\d".
    // With neither present the position is npos, which the min below turns into the whole length.
    const auto query_at = rest.find_first_of("?#");
    std::replace(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(query_at, rest.size())), '\\',
                 '/');
    const auto body = rest.find_first_not_of('/');
    rest.erase(0, std::min(body, rest.size()));
    if (scheme == "file") return scheme + ":///" + rest;
    const auto authority = std::string_view(rest).substr(0, rest.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    // The last "@" ends the user info, so in "u:p@h:80" the colon of the password is not taken for
    // the one before the port. These views point into rest, which must stay unchanged until the
    // checks are done.
    auto host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host_port.empty() || host_port.front() == ':') return std::unexpected("empty host");
    // The port is checked here: the URI grammar would end the authority at the first
    // non-digit and read the rest as a path.
    const auto host_end = host_port.front() == '[' ? host_port.find(']') : 0;
    // For a bracketed host the search starts at "]", which skips the colons of the address:
    // "[::1]:8080" gives "8080". Without a closing bracket the port check is skipped and the text
    // is left to the parser.
    const auto colon = host_end == std::string_view::npos ? host_end : host_port.find(':', host_end);
    if (colon != std::string_view::npos) {
        const auto port = host_port.substr(colon + 1);
        if (!std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
            return std::unexpected("invalid port number");
    }
    return scheme + "://" + rest;
}

std::expected<std::optional<std::uint16_t>, std::string> read_port(boost::urls::url_view url, std::string_view scheme) {
    if (!url.has_port() || url.port().empty()) return std::optional<std::uint16_t>{};
    const auto digits = std::string_view(url.port());
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The conversion itself reports numbers too large for unsigned; the last test catches the
    // rest, such as 65536. Leading zeros do no harm: "00080" reads as 80.
    if (ec != std::errc{} || end != digits.data() + digits.size() || value > 65535)
        return std::unexpected("invalid port number");
    const auto port = static_cast<std::uint16_t>(value);
    // For a scheme without a default the left side is empty and equals no port, so an explicit
    // port is then kept.
    if (default_port(scheme) == port) return std::optional<std::uint16_t>{};
    return std::optional<std::uint16_t>{port};
}

std::optional<std::string> host_text(boost::urls::url_view url) {
    if (!url.has_authority()) return std::nullopt;
    // host_address gives an IPv6 address without brackets, so they are put back here.
    if (url.host_type() == boost::urls::host_type::ipv6) return "[" + text::ascii_lower(url.host_address()) + "]";
    auto host = text::ascii_lower(url.encoded_host());
    // An empty host is reported as none, so callers have a single case to test.
    if (host.empty()) return std::nullopt;
    return host;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

std::expected<WebUrl, std::string> parse_web_url(std::string_view text) {
    const std::string input = strip_input(text);
    const auto colon = scheme_end(input);
    if (!colon) return std::unexpected("relative URL without a base");
    const std::string scheme = text::ascii_lower(std::string_view(input).substr(0, *colon));
    std::string normal = scheme + input.substr(*colon);
    if (is_special(scheme)) {
        auto special = special_form(scheme, input.substr(*colon + 1));
        if (!special) return std::unexpected(special.error());
        normal = std::move(*special);
    }
    auto parsed = boost::urls::parse_uri(normal);
    if (!parsed) return std::unexpected(parsed.error().message());
    auto port = read_port(*parsed, scheme);
    if (!port) return std::unexpected(port.error());
    WebUrl url{scheme, host_text(*parsed), *port, std::string(parsed->encoded_path())};
    if (is_special(scheme) && scheme != "file" && !url.host) return std::unexpected("empty host");
    return url;
}

}  // namespace desktop
