#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace desktop {

// Milliseconds since the Unix epoch of an RFC 3339 date-time: "YYYY-MM-DD", then "T",
// "t" or a space, then "HH:MM:SS" with an optional fraction (digits beyond the
// millisecond are dropped), then "Z"/"z" or a signed offset "+HH:MM" / "+HHMM". Nothing
// may follow. Out-of-range fields give nullopt; a leap second counts as the second
// before it.
std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace desktop
