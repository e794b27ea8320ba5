#include "desktop/common/case_fold.hpp"

#include "platform/case_map.hpp"

namespace desktop {

std::string fold_case(std::string_view text) {
    return platform::lower_case(text);
}

bool contains_folded(std::string_view haystack, std::string_view folded_needle) {
    if (folded_needle.empty()) return true;
    return fold_case(haystack).find(folded_needle) != std::string::npos;
}

}  // namespace desktop
