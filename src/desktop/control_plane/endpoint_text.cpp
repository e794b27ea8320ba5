/*
 * Cuts query, fragment and user info out of an endpoint by text search alone, so it also works on
 * text that is no valid URL.
 */
#include "desktop/control_plane/endpoint_text.hpp"

namespace desktop::control_plane {

std::string redact_endpoint(std::string_view endpoint) {
    const std::string_view rest = endpoint.substr(0, endpoint.find_first_of("?#"));
    const auto scheme_end = rest.find("://");
    const std::size_t authority_begin = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    const std::string_view authority = rest.substr(authority_begin, rest.find('/', authority_begin) - authority_begin);
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(rest);
    std::string out(rest.substr(0, authority_begin));
    out += rest.substr(authority_begin + at + 1);
    return out;
}

}  // namespace desktop::control_plane
