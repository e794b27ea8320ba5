/*
 * Formats day counts, microsecond counts and raw bytes as the text that SqlValue::to_json puts
 * into JSON. The functions keep no state. timestamp_text splits its input and joins the results of
 * date_text and time_text, while values_to_json calls back into to_json for each element, so
 * nested arrays recurse between the two files.
 */
#include "sql/sql_text.hpp"

#include <cstdlib>

#include <fmt/format.h>

namespace sql {
namespace {

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
std::int64_t year_length(std::int64_t year) { return is_leap(year) ? 366 : 365; }

// Days from 0000-01-01 to 1970-01-01; adding them makes the count start at a 400-year boundary.
constexpr std::int64_t kDaysFromYearZeroToEpoch = 719'528;
constexpr std::int64_t kDaysPer400Years = 146'097;
constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// Negates in unsigned arithmetic, because -v would overflow for the smallest 64-bit value; that
// one gives 2^63.
std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

}  // namespace

std::string date_text(std::int64_t days) {
    std::int64_t d = days + kDaysFromYearZeroToEpoch;
    // Whole 400-year cycles first (the calendar repeats), then single years.
    std::int64_t cycles = d / kDaysPer400Years;
    // Division truncates towards zero, so a negative remainder needs one cycle less. For d = -1
    // the cycle becomes -1 and d becomes 146096, the last day of year -1. Afterwards d is never
    // negative and the year loop runs fewer than 400 times. Day 0 gives d = 719528, 4 cycles and
    // 135140 days left, which the loop uses up exactly from 1600 to 1970.
    if (d % kDaysPer400Years < 0) --cycles;
    d -= cycles * kDaysPer400Years;
    std::int64_t year = cycles * 400;
    while (d >= year_length(year)) {
        d -= year_length(year);
        ++year;
    }
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // Stops at index 11, so December takes what is left. With d = 59, a common year reaches March
    // with d = 0 (03-01), a leap year stays in February with d = 28 (02-29).
    for (; month < 11; ++month) {
        std::int64_t length = kMonthDays[month] + (month == 1 && is_leap(year) ? 1 : 0);
        if (d < length) break;
        d -= length;
    }
    return fmt::format("{:04}-{:02}-{:02}", year, month + 1, d + 1);
}

std::string time_text(std::int64_t micros) {
    std::uint64_t v = magnitude(micros);
    // Hours wrap at 24, so 25 hours show as 01.
    std::uint64_t hours = (v / 3'600'000'000) % 24;
    std::uint64_t minutes = (v / 60'000'000) % 60;
    std::uint64_t seconds = (v / 1'000'000) % 60;
    std::uint64_t sub = v % 1'000'000;
    if (sub >= 1000) return fmt::format("{:02}:{:02}:{:02}.{:03}", hours, minutes, seconds, sub / 1000);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

std::string timestamp_text(std::int64_t micros) {
    // For example, 90'061'000'000 gives day 1 and a remainder of 3'661'000'000, hence
    // "1970-01-02T01:01:01".
    std::int64_t days = micros / kMicrosPerDay;
    std::int64_t rest = static_cast<std::int64_t>(magnitude(micros % kMicrosPerDay));
    return date_text(days) + "T" + time_text(rest);
}

nlohmann::json values_to_json(std::span<const SqlValue> values) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : values) out.push_back(v.to_json());
    return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every started group of three bytes: 4 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 3 <= size because size - 3 would wrap around for inputs shorter than three
    // bytes.
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One or two bytes remain, and the missing low bits stay zero: "M" becomes "TQ==" and "Ma"
    // becomes "TWE=".
    if (rest > 0) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string uuid_text(const SqlValue::UuidBytes& b) {
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += fmt::format("{:02x}", b[i]);
    }
    return out;
}

}  // namespace sql
