/*
 * Parses an RFC 3339 date-time strictly from left to right. A cursor consumes the text piece by
 * piece, and each field is range-checked before a later step relies on it; any mismatch ends in
 * nullopt. The checked fields are then combined into seconds, shifted to UTC by the offset, and
 * scaled to milliseconds.
 */
#include "desktop/snapshot/rfc3339.hpp"

#include "desktop/common/civil_date.hpp"

namespace desktop {
namespace {

// View over the unread text. A digits or take call that fails consumes nothing.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}

    // Exactly `width` digits as a number.
    std::optional<int> digits(std::size_t width) {
        if (rest_.size() < width) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const char c = rest_[i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        rest_.remove_prefix(width);
        return value;
    }
    bool take(char c) {
        if (rest_.empty() || rest_.front() != c) return false;
        rest_.remove_prefix(1);
        return true;
    }
    bool take_any(std::string_view set) {
        if (rest_.empty() || set.find(rest_.front()) == std::string_view::npos) return false;
        rest_.remove_prefix(1);
        return true;
    }
    bool at_digit() const { return !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9'; }
    char peek() const { return rest_.empty() ? '\0' : rest_.front(); }
    bool done() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs a month from 1 to 12, because it indexes the table; the parser checks the month before
// calling.
int days_in_month(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Milliseconds of the fraction after ".", at least one digit.
std::optional<int> fraction_ms(Cursor& c) {
    if (!c.take('.')) return 0;
    if (!c.at_digit()) return std::nullopt;
    int ms = 0;
    int scale = 100;
    while (c.at_digit()) {
        const int digit = *c.digits(1);
        ms += digit * scale;
        // Reaches 0 after the third digit, so later digits are consumed but add nothing: ".1239"
        // gives 100 + 20 + 3 = 123.
        scale /= 10;
    }
    return ms;
}

// Offset from UTC in minutes.
std::optional<int> offset_minutes(Cursor& c) {
    if (c.take_any("Zz")) return 0;
    // Remembered before take_any consumes it, as the sign is needed at the end.
    const char sign = c.peek();
    if (!c.take_any("+-")) return std::nullopt;
    const auto h = c.digits(2);
    if (!h) return std::nullopt;
    // The result is ignored because the colon is optional.
    c.take(':');
    const auto m = c.digits(2);
    if (!m || *h > 23 || *m > 59) return std::nullopt;
    // "-05:30" gives 5 * 60 + 30 = 330, returned as -330.
    const int total = *h * 60 + *m;
    return sign == '-' ? -total : total;
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text) {
    Cursor c(text);
    const auto year = c.digits(4);
    if (!year || !c.take('-')) return std::nullopt;
    const auto month = c.digits(2);
    if (!month || *month < 1 || *month > 12 || !c.take('-')) return std::nullopt;
    const auto day = c.digits(2);
    if (!day || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
    if (!c.take_any("Tt ")) return std::nullopt;
    const auto hour = c.digits(2);
    if (!hour || *hour > 23 || !c.take(':')) return std::nullopt;
    const auto minute = c.digits(2);
    if (!minute || *minute > 59 || !c.take(':')) return std::nullopt;
    auto second = c.digits(2);
    if (!second || *second > 60) return std::nullopt;
    const auto ms = fraction_ms(c);
    const auto offset = offset_minutes(c);
    // Checks both results together, and rejects text left over after the offset.
    if (!ms || !offset || !c.done()) return std::nullopt;
    const int whole_second = *second == 60 ? 59 : *second;
    // The offset is subtracted because local time runs ahead of UTC when it is positive:
    // 1970-01-01T01:00:00.25+01:00 gives 3600 - 3600 = 0 seconds, then 250 ms.
    const std::int64_t seconds = days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86'400 + *hour * 3'600 + *minute * 60 +
                                 whole_second - std::int64_t{*offset} * 60;
    return seconds * 1000 + *ms;
}

}  // namespace desktop
