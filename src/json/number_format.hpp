#pragma once

#include <cstdint>
#include <string>

namespace json {

// The shortest text that reads back as the same double, in the canonical form:
// plain digits with ".0" on whole numbers for decimal exponents up to 16 ("0.0",
// "1000000000000000.0", "0.0001"), otherwise scientific ("1e16", "1.5e-7").
// Non-finite values have no JSON form; callers write null for them.
std::string format_double(double value);

// Appends the same text to `out`.
void append_double(std::string& out, double value);

}  // namespace json
