#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace session {

// An unsigned decimal number with an optional leading "+", nothing else around it;
// nullopt for any other text or a value past 2^64 − 1.
inline std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace session
