/*
 * Lower-cases text through QString, with a shortcut for pure ASCII, and builds the substring
 * search on that.
 */
#include "desktop/common/case_fold.hpp"

#include <QByteArray>
#include <QString>

namespace desktop {

std::string fold_case(std::string_view text) {
    if (auto ascii = case_fold_detail::fold_ascii(text)) return std::move(*ascii);
    // The byte length can change here, so offsets in the result need not fit the input.
    const QByteArray lowered =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toUtf8();
    return std::string(lowered.constData(), static_cast<std::size_t>(lowered.size()));
}

bool contains_folded(std::string_view haystack, std::string_view folded_needle) {
    if (folded_needle.empty()) return true;
    // Only the haystack is folded, so a needle with ASCII capitals would never match.
    return fold_case(haystack).find(folded_needle) != std::string::npos;
}

}  // namespace desktop
