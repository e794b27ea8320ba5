/*
 * Builds the error message texts with fmt, each as a new string. Field and variant names are put
 * in backticks here, while the `unexpected` and `expected` texts go in as given, so callers pass
 * them already worded and quoted; the result of one_of fits as such an `expected` text.
 */
#include "json/error.hpp"

#include <fmt/format.h>

namespace json {

namespace msg {

std::string missing_field(std::string_view field) { return fmt::format("missing field `{}`", field); }

std::string duplicate_field(std::string_view field) { return fmt::format("duplicate field `{}`", field); }

std::string unknown_variant(std::string_view variant, std::string_view expected) {
    return fmt::format("unknown variant `{}`, expected {}", variant, expected);
}

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", unexpected, expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", unexpected, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

// The enum name stands bare, without the backticks that field names get.
std::string untagged_mismatch(std::string_view enum_name) {
    return fmt::format("data did not match any variant of untagged enum {}", enum_name);
}

// With a count of 0, `names` is not read and may be null.
std::string one_of(const std::string_view* names, std::size_t count) {
    if (count == 0) return "no variants";
    std::string out = "one of ";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

}  // namespace msg
}  // namespace json
