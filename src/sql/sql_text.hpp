#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sql/sql_value.hpp"

namespace sql {

// "YYYY-MM-DD" (proleptic Gregorian, year padded to at least four digits) of a day
// count since 1970-01-01.
std::string date_text(std::int64_t days);

// "HH:MM:SS", plus ".mmm" (truncated) when the sub-second part is at least 1 ms.
// A negative value is shown by its magnitude.
std::string time_text(std::int64_t micros);

// The date of the whole days, "T", the time of the remainder; no zone suffix. Before
// the epoch the day count is truncated towards zero and the remainder's sign dropped.
std::string timestamp_text(std::int64_t micros);

// A JSON array of the values' JSON forms, in order.
nlohmann::json values_to_json(std::span<const SqlValue> values);

// Standard base64 with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal in groups 8-4-4-4-12.
std::string uuid_text(const SqlValue::UuidBytes& bytes);

}  // namespace sql
