/*
 * Recognises an open mode by trimming and lowercasing the text, then comparing it whole, with a
 * separate step for a tail that carries a count.
 */
#include "session/v2_open_mode.hpp"

#include <charconv>
#include <string>

#include "text/utf8.hpp"
#include "session/unsigned_text.hpp"
#include "text/ascii_case.hpp"

namespace session {

std::optional<V2OpenMode> V2OpenMode::parse(std::string_view text) {
    const auto trimmed = text::trim_unicode_space(text);
    if (trimmed.empty()) return std::nullopt;
    const std::string lower = text::ascii_lower(trimmed);
    if (lower == "full") return full();
    if (lower == "active" || lower == "active_path" || lower == "active-path") return active_path();
    if (lower == "tail") return tail();
    constexpr std::string_view prefix = "tail:";
    // The size test makes a bare "tail:" give nullopt; " Tail:20 " is reduced to "tail:20" and
    // gives tail(20).
    if (lower.size() > prefix.size() && lower.starts_with(prefix)) {
        if (auto count = session::parse_unsigned_decimal(std::string_view(lower).substr(prefix.size()))) return tail(*count);
    }
    return std::nullopt;
}

}  // namespace session
