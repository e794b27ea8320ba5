/*
 * Interprets a value's payload according to its kind. Several kinds share one payload type
 * (integers, dates and times are all 64-bit integers), so the kind tag, not the variant's index,
 * decides the meaning. to_json passes dates, times, bytes and UUIDs to the helpers in sql_text,
 * and arrays come back through it element by element.
 */
#include "sql/sql_value.hpp"

#include <cmath>

#include "sql/sql_text.hpp"

namespace sql {

std::string_view SqlValue::type_name() const {
    switch (kind_) {
        case Kind::Null: return "NULL";
        case Kind::Bool: return "BOOLEAN";
        case Kind::TinyInt: return "TINYINT";
        case Kind::SmallInt: return "SMALLINT";
        case Kind::Int: return "INTEGER";
        case Kind::BigInt: return "BIGINT";
        case Kind::Float: return "REAL";
        case Kind::Double: return "DOUBLE";
        case Kind::Decimal: return "DECIMAL";
        case Kind::Text: return "TEXT";
        case Kind::Bytes: return "BLOB";
        case Kind::Date: return "DATE";
        case Kind::Time: return "TIME";
        case Kind::Timestamp: return "TIMESTAMP";
        case Kind::TimestampTz: return "TIMESTAMPTZ";
        case Kind::Uuid: return "UUID";
        case Kind::Json: return "JSON";
        case Kind::Array: return "ARRAY";
        case Kind::Default: return "DEFAULT";
    }
    return "NULL";
}

std::int64_t SqlValue::as_int64() const {
    // A Bool payload is stored as bool, so reading it as a 64-bit integer would throw
    // std::bad_variant_access, as it does for kinds such as Text or Double.
    if (kind_ == Kind::Bool) return as_bool() ? 1 : 0;
    return std::get<std::int64_t>(payload_);
}

std::expected<std::string, error::SqlError> SqlValue::to_text() const {
    // Nothing is converted: an integer or a date gives an error, not its digits.
    if (kind_ == Kind::Text || kind_ == Kind::Decimal) return as_string();
    return std::unexpected(error::SqlError::type_mismatch("String", std::string(type_name())));
}

nlohmann::json SqlValue::to_json() const {
    switch (kind_) {
        case Kind::Null:
        case Kind::Default: return nullptr;
        case Kind::Bool: return as_bool();
        case Kind::TinyInt:
        case Kind::SmallInt:
        case Kind::Int:
        case Kind::BigInt: return as_int64();
        case Kind::Float:
        // JSON has no NaN or infinity, so those become null.
        case Kind::Double: return std::isfinite(as_double()) ? nlohmann::json(as_double()) : nlohmann::json(nullptr);
        // A Decimal stays a JSON string, which keeps its digits exactly as stored.
        case Kind::Decimal:
        case Kind::Text: return as_string();
        case Kind::Bytes: return base64_encode(as_bytes());
        case Kind::Date: return date_text(as_int64());
        case Kind::Time: return time_text(as_int64());
        case Kind::Timestamp:
        case Kind::TimestampTz: return timestamp_text(as_int64());
        case Kind::Uuid: return uuid_text(as_uuid());
        case Kind::Json: return as_json();
        case Kind::Array: return values_to_json(as_array());
    }
    return nullptr;
}

bool SqlValue::operator==(const SqlValue& other) const {
    // The kind must match too: tiny_int(1) and big_int(1) hold equal payloads but are different
    // values, as are Null and Default. A NaN is unequal even to itself.
    return kind_ == other.kind_ && payload_ == other.payload_;
}

}  // namespace sql
