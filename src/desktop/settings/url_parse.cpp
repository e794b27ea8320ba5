/*
 * Splits an absolute URL into its scheme and host with Boost.URL and leaves the judgement of both
 * to the caller.
 */
#include "desktop/settings/url_parse.hpp"

#include <boost/url/parse.hpp>

namespace desktop::settings {

std::expected<ParsedUrl, std::string> parse_absolute_url(std::string_view text) {
    auto url = boost::urls::parse_absolute_uri(text);
    if (!url) return std::unexpected(url.error().message());
    std::string scheme(url->scheme());
    // Schemes are ASCII and case-insensitive; lowering lets callers compare with plain literals.
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The host keeps its percent escapes as typed.
    return ParsedUrl{std::move(scheme), std::string(url->encoded_host())};
}

}  // namespace desktop::settings
