#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// How long ago `timestamp_ms` (milliseconds since the Unix epoch) was, as a Chinese label in
// both interface languages: "刚刚更新" under a minute (and for future times), "{} 分钟前",
// "{} 小时前", "{} 天前" under a week, else the local date and time "%m-%d %H:%M".
// A timestamp outside the supported calendar (years -262144 to 262143) gives "未知".
// Reads the system clock and the local time zone.
std::string format_relative_time(std::int64_t timestamp_ms);

// The same against a given current time (within the supported calendar too), so tests and
// callers can fix the clock.
std::string format_relative_time(std::int64_t timestamp_ms, std::int64_t now_ms);

// Writes the instant `ms` in a local time zone with a strftime-style pattern; nullopt when it
// cannot. Empty: the C library's local zone.
using LocalTimeFormat = std::function<std::optional<std::string>(std::int64_t ms, std::string_view pattern)>;

// The same, with the local date and time written by `local_time` ("未知" when it gives none).
std::string format_relative_time(std::int64_t timestamp_ms, std::int64_t now_ms, const LocalTimeFormat& local_time);

}  // namespace desktop
