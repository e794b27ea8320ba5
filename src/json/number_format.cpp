/*
 * Writes a double as JSON number text by taking the shortest round-trip digits from std::to_chars
 * and laying them out again as plain or scientific notation. append_double does the work on the
 * caller's string, and format_double wraps it with a fresh one.
 */
#include "json/number_format.hpp"

#include <charconv>
#include <cmath>

namespace json {

void append_double(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Negative zero also compares equal to 0, so signbit is what keeps its sign.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form: "d.ddde±xx".
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    (void)ec;
    const char* p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[20];
    int length = 0;
    const char* e = p;
    while (*e != 'e') {
        if (*e != '.') digits[length++] = *e;
        ++e;
    }
    // to_chars leaves no terminator: read the exponent within [e + 1, end).
    const char* x = e + 1;
    const bool negative_exponent = *x == '-';
    // from_chars accepts no leading plus, so the sign is skipped by hand and applied afterwards.
    if (*x == '-' || *x == '+') ++x;
    int exponent = 0;
    std::from_chars(x, end, exponent);
    if (negative_exponent) exponent = -exponent;
    // value = 0.d1d2...dn × 10^point
    const int point = exponent + 1;
    // Whole number: 1500 has digits "15" and point 4, so two zeros are added, giving "1500.0".
    if (0 <= point - length && point <= 16) {
        out.append(digits, static_cast<std::size_t>(length));
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (0 < point && point <= 16) {
        out.append(digits, static_cast<std::size_t>(point));
        out += '.';
        // At least one digit is left here, since length <= point was handled above: "125" with
        // point 2 gives "12.5".
        out.append(digits + point, static_cast<std::size_t>(length - point));
    } else if (-5 < point && point <= 0) {
        out += "0.";
        // 0.0001 has point -3, hence three zeros before its digit.
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits, static_cast<std::size_t>(length));
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out.append(digits + 1, static_cast<std::size_t>(length - 1));
        }
        out += 'e';
        char exp_buf[8];
        auto [exp_end, exp_ec] = std::to_chars(exp_buf, exp_buf + sizeof exp_buf, point - 1);
        (void)exp_ec;
        out.append(exp_buf, exp_end);
    }
}

std::string format_double(double value) {
    std::string out;
    append_double(out, value);
    return out;
}

}  // namespace json
