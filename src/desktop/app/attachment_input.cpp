/*
 * Scans the input once, separator by separator; a "\r\n" pair merely yields one empty piece.
 */
#include "desktop/app/attachment_input.hpp"

#include "desktop/common/text.hpp"

namespace desktop {

std::vector<std::string> split_attachment_input(std::string_view input) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    // After a trailing separator start equals the size, where substr is still valid and gives an
    // empty piece.
    while (start <= input.size()) {
        const std::size_t cut = input.find_first_of("\r\n;", start);
        const std::size_t end = cut == std::string_view::npos ? input.size() : cut;
        const std::string_view piece = desktop::trim(input.substr(start, end - start));
        if (!piece.empty()) paths.emplace_back(piece);
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return paths;
}

}  // namespace desktop
