#include "desktop/common/case_fold.hpp"

#include <array>
#include <utility>

#include "platform/case_map.hpp"

namespace desktop {

namespace {

// Lower-case forms the system's simple case table leaves out: the full mapping of the dotted
// capital I (two characters) and the capital sharp s, missing from older tables. Both results
// are already lower case, so the system leaves them as they are.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kMissingMappings{{
    {"\xC4\xB0", "i\xCC\x87"},
    {"\xE1\xBA\x9E", "\xC3\x9F"},
}};

std::string with_missing_mappings(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        bool replaced = false;
        for (const auto& [from, to] : kMissingMappings) {
            if (!text.starts_with(from)) continue;
            out += to;
            text.remove_prefix(from.size());
            replaced = true;
            break;
        }
        if (replaced) continue;
        out += text.front();
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace

std::string fold_case(std::string_view text) {
    if (auto ascii = case_fold_detail::fold_ascii(text)) return std::move(*ascii);
    return platform::lower_case(with_missing_mappings(text));
}

bool contains_folded(std::string_view haystack, std::string_view folded_needle) {
    if (folded_needle.empty()) return true;
    return fold_case(haystack).find(folded_needle) != std::string::npos;
}

}  // namespace desktop
