/*
 * Checks the Chinese labels that tell how long ago something changed: just now, minutes, hours,
 * days, and from one week on a local date and time. Most tests pass a fixed "now" in milliseconds,
 * so the results do not depend on when they run; the last one uses the overload that reads the
 * system clock.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "desktop/common/relative_time.hpp"

namespace {

constexpr std::int64_t NOW = 1'750'000'000'000;  // a fixed "now" in June 2025
constexpr std::int64_t S = 1000;

// Takes whole seconds before NOW; a negative number gives a time in the future.
std::string ago(std::int64_t seconds) { return desktop::format_relative_time(NOW - seconds * S, NOW); }

TEST(RelativeTime, LabelsAtTheBoundaries) {
    // Units are rounded down, so 6 days and 23 hours still read as 6 days, and 604,799 seconds are
    // one second short of a week. Times in the future read as just updated.
    const struct {
        std::int64_t seconds_ago;
        const char* label;
    } cases[] = {
        {0, "刚刚更新"},
        {59, "刚刚更新"},
        {60, "1 分钟前"},
        {3'599, "59 分钟前"},
        {3'600, "1 小时前"},
        {86'399, "23 小时前"},
        {86'400, "1 天前"},
        {6 * 86'400 + 23 * 3'600, "6 天前"},
        {604'799, "6 天前"},
        {-3'600, "刚刚更新"},  // an hour in the future
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ago(c.seconds_ago), c.label) << c.seconds_ago;
    }
}

TEST(RelativeTime, PartialSecondsDoNotCount) {
    // 59,999 ms are cut to 59 seconds, not rounded up to a minute.
    EXPECT_EQ(desktop::format_relative_time(NOW - 59'999, NOW), "刚刚更新");
    EXPECT_EQ(desktop::format_relative_time(NOW - 60'000, NOW), "1 分钟前");
}

// "%m-%d %H:%M": two digits each, 24-hour clock.
bool is_month_day_time(const std::string& s) {
    // A '0' in the shape stands for any digit; the other characters must match exactly.
    const std::string_view shape = "00-00 00:00";
    if (s.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which bytes of
        // Chinese labels have where char is signed.
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

TEST(RelativeTime, AWeekOrMoreShowsTheLocalDateAndTime) {
    // The digits depend on the local time zone, so the test checks their shape and not their
    // value.
    const std::string week = ago(604'800);
    EXPECT_TRUE(is_month_day_time(week)) << week;
    EXPECT_NE(ago(604'800 + 86'400 + 60), week);  // a day and a minute earlier reads differently
    EXPECT_TRUE(is_month_day_time(desktop::format_relative_time(0, NOW)));
    // Tests the helper itself: a one-digit day makes the text 10 characters long instead of 11.
    EXPECT_FALSE(is_month_day_time("05-1 10:00"));
}

TEST(RelativeTime, OutOfRangeTimestampsAreUnknown) {
    // NOW minus this value does not fit in 64 bits, so a plain subtraction would overflow.
    EXPECT_EQ(desktop::format_relative_time(std::numeric_limits<std::int64_t>::min(), NOW), "未知");
    EXPECT_EQ(desktop::format_relative_time(std::numeric_limits<std::int64_t>::max(), NOW), "未知");
    // The limit for a usable date lies between this value and the one on the next line.
    EXPECT_EQ(desktop::format_relative_time(9'000'000'000'000'000, NOW), "未知");
    EXPECT_EQ(desktop::format_relative_time(8'000'000'000'000'000, NOW), "刚刚更新");  // far future, still a date
}

TEST(RelativeTime, SystemClockFormReadsNow) {
    // std::time drops the fraction of a second, so the stamp can lie slightly in the past, still
    // far inside the first minute.
    EXPECT_EQ(desktop::format_relative_time(std::int64_t(std::time(nullptr)) * 1000), "刚刚更新");
}

}  // namespace
