/*
 * Splits an edited list in one pass from left to right; "a, b;;c" gives a, b and c.
 */
#include "desktop/settings/list_entries.hpp"

#include "desktop/common/text.hpp"

namespace desktop::settings {

std::vector<std::string> split_list_entries(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // After a trailing separator `start` equals the size, where substr is still valid and yields
    // an empty piece.
    while (start <= text.size()) {
        const auto end = text.find_first_of("\n,;", start);
        const auto piece = desktop::trim(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!piece.empty()) entries.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return entries;
}

}  // namespace desktop::settings
