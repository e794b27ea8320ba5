/*
 * Labels the age of a timestamp in minutes, hours or days, and with a date from one week on. The
 * shorter overloads fill in the current time and an empty local_time, then pass on to the overload
 * that takes all three arguments and does the work.
 */
#include "desktop/common/relative_time.hpp"

#include "desktop/common/civil_date.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>

namespace desktop {

namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86'400;
constexpr std::int64_t MIN_SECONDS = days_from_civil(-262'144, 1, 1) * SECONDS_PER_DAY;
// The last day counts in full, so the limit is its final second.
constexpr std::int64_t MAX_SECONDS = days_from_civil(262'143, 12, 31) * SECONDS_PER_DAY + SECONDS_PER_DAY - 1;

// Rounds down where plain division rounds towards zero: -1 ms belongs to second -1, not 0, so
// times before 1970 keep their proper second.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string local_date_time(std::int64_t seconds) {
    try {
        const std::tm local = fmt::localtime(static_cast<std::time_t>(seconds));
        return fmt::format("{:%m-%d %H:%M}", local);
    } catch (const fmt::format_error&) {
        return "未知";  // the C library could not convert this time
    }
}

}  // namespace

std::string format_relative_time(std::int64_t timestamp_ms) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return format_relative_time(timestamp_ms, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string format_relative_time(std::int64_t timestamp_ms, std::int64_t now_ms) {
    return format_relative_time(timestamp_ms, now_ms, LocalTimeFormat{});
}

std::string format_relative_time(std::int64_t timestamp_ms, std::int64_t now_ms, const LocalTimeFormat& local_time) {
    const std::int64_t seconds = floor_div(timestamp_ms, 1000);
    if (seconds < MIN_SECONDS || seconds > MAX_SECONDS) {
        return "未知";
    }
    // Both values are far inside the 64-bit range here, so the difference cannot overflow;
    // whole seconds are taken towards zero.
    const std::int64_t elapsed = (now_ms - timestamp_ms) / 1000;
    if (elapsed < 60) {
        return "刚刚更新";
    }
    if (elapsed < 3'600) {
        return fmt::format("{} 分钟前", elapsed / 60);
    }
    // Each test relies on those above it: 7,260 seconds is past the first two limits and gives
    // 7260 / 3600 = 2 hours. 604,800 seconds, exactly a week, is the first age to get a date.
    if (elapsed < 86'400) {
        return fmt::format("{} 小时前", elapsed / 3'600);
    }
    if (elapsed < 604'800) {
        return fmt::format("{} 天前", elapsed / 86'400);
    }
    // Calling an empty std::function throws, so it is tested first. The fallback takes the floored
    // seconds, while the callback gets the original milliseconds.
    if (!local_time) return local_date_time(seconds);
    return local_time(timestamp_ms, "%m-%d %H:%M").value_or("未知");
}

}  // namespace desktop
