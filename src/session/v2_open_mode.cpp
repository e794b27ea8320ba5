#include "session/v2_open_mode.hpp"

#include <charconv>
#include <string>

#include "json/utf8.hpp"

namespace {

std::optional<std::uint64_t> parse_count(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<V2OpenMode> V2OpenMode::parse(std::string_view text) {
    const auto trimmed = json::trim_unicode_space(text);
    if (trimmed.empty()) return std::nullopt;
    std::string lower(trimmed);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "full") return full();
    if (lower == "active" || lower == "active_path" || lower == "active-path") return active_path();
    if (lower == "tail") return tail();
    constexpr std::string_view prefix = "tail:";
    if (lower.size() > prefix.size() && lower.starts_with(prefix)) {
        if (auto count = parse_count(std::string_view(lower).substr(prefix.size()))) return tail(*count);
    }
    return std::nullopt;
}
