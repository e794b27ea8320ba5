#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "sql/sql_error.hpp"

namespace sql {

// One SQL value of exactly one of 19 kinds (a backend-neutral shape; SQLite stores
// each kind as described by the binder in sql_connection.cpp).
class SqlValue {
public:
    enum class Kind {
        Null,
        Bool,
        TinyInt,
        SmallInt,
        Int,
        BigInt,
        Float,
        Double,
        Decimal,
        Text,
        Bytes,
        Date,         // days since 1970-01-01
        Time,         // microseconds since midnight
        Timestamp,    // microseconds since the Unix epoch
        TimestampTz,  // as Timestamp
        Uuid,
        Json,
        Array,
        Default,
    };
    using ByteString = std::vector<std::uint8_t>;
    using UuidBytes = std::array<std::uint8_t, 16>;

    SqlValue() = default;  // Null

    static SqlValue null() { return {}; }
    static SqlValue boolean(bool v) { return {Kind::Bool, v}; }
    static SqlValue tiny_int(std::int8_t v) { return {Kind::TinyInt, std::int64_t{v}}; }
    static SqlValue small_int(std::int16_t v) { return {Kind::SmallInt, std::int64_t{v}}; }
    static SqlValue integer(std::int32_t v) { return {Kind::Int, std::int64_t{v}}; }
    static SqlValue big_int(std::int64_t v) { return {Kind::BigInt, v}; }
    static SqlValue float_value(float v) { return {Kind::Float, static_cast<double>(v)}; }
    static SqlValue double_value(double v) { return {Kind::Double, v}; }
    static SqlValue decimal(std::string v) { return {Kind::Decimal, std::move(v)}; }
    static SqlValue text(std::string v) { return {Kind::Text, std::move(v)}; }
    static SqlValue bytes(ByteString v) { return {Kind::Bytes, std::move(v)}; }
    static SqlValue date(std::int32_t days) { return {Kind::Date, std::int64_t{days}}; }
    static SqlValue time(std::int64_t micros) { return {Kind::Time, micros}; }
    static SqlValue timestamp(std::int64_t micros) { return {Kind::Timestamp, micros}; }
    static SqlValue timestamp_tz(std::int64_t micros) { return {Kind::TimestampTz, micros}; }
    static SqlValue uuid(UuidBytes v) { return {Kind::Uuid, v}; }
    static SqlValue json(nlohmann::json v) { return {Kind::Json, std::move(v)}; }
    static SqlValue array(std::vector<SqlValue> v) { return {Kind::Array, std::move(v)}; }
    static SqlValue default_value() { return {Kind::Default, std::monostate{}}; }

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }

    // The type keyword: "NULL", "BOOLEAN", "TINYINT", … "DEFAULT".
    std::string_view type_name() const;

    // Payload accessors; each requires a matching kind.
    bool as_bool() const { return std::get<bool>(payload_); }
    // Bool, the integer kinds, Date, Time, Timestamp and TimestampTz.
    std::int64_t as_int64() const;
    double as_double() const { return std::get<double>(payload_); }  // Float (widened), Double
    const std::string& as_string() const { return std::get<std::string>(payload_); }  // Text, Decimal
    const ByteString& as_bytes() const { return std::get<ByteString>(payload_); }
    const UuidBytes& as_uuid() const { return std::get<UuidBytes>(payload_); }
    const nlohmann::json& as_json() const { return std::get<nlohmann::json>(payload_); }
    const std::vector<SqlValue>& as_array() const { return std::get<std::vector<SqlValue>>(payload_); }

    // Text and Decimal give their text; every other kind is a Type error
    // (expected "String", found the type keyword, no column).
    std::expected<std::string, SqlError> to_text() const;

    // The JSON form used inside ARRAY values (nested arrays stay arrays).
    nlohmann::json to_json() const;

    bool operator==(const SqlValue& other) const;

private:
    using Payload = std::variant<std::monostate, bool, std::int64_t, double, std::string, ByteString, UuidBytes,
                                 nlohmann::json, std::vector<SqlValue>>;
    SqlValue(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_ = Kind::Null;
    Payload payload_;
};

}  // namespace sql
