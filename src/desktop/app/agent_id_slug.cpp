/*
 * Builds the id in one pass over the bytes, collapsing separators as it goes, and strips the outer
 * "-" at the end.
 */
#include "desktop/app/agent_id_slug.hpp"

#include "desktop/common/text.hpp"

namespace desktop::settings {

std::string slugify_agent_id(std::string_view text) {
    std::string slug;
    bool after_separator = false;
    for (char c : desktop::trim(text)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += c;
            after_separator = false;
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
            after_separator = false;
        } else if (c == ' ' || c == '-' || c == '/' || c == '_') {
            // A dropped byte leaves `after_separator` as it is, so "a ! b" gives "a-b" and not
            // "a--b".
            if (!after_separator) slug += '-';
            after_separator = true;
        }
        // Any other byte (punctuation, every byte of a non-ASCII character) is dropped.
    }
    // Separators other than blanks survive the trim: "/Ops_" has become "-ops-" here and ends as
    // "ops". A text without ASCII letters or digits gives an empty id.
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos) return {};
    return slug.substr(first, slug.find_last_not_of('-') - first + 1);
}

}  // namespace desktop::settings
