#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/sql_error.hpp"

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
    static SqlValue boolean(bool v) { return make<bool>(Kind::Bool, v); }
    static SqlValue tiny_int(std::int8_t v) { return make<std::int64_t>(Kind::TinyInt, v); }
    static SqlValue small_int(std::int16_t v) { return make<std::int64_t>(Kind::SmallInt, v); }
    static SqlValue integer(std::int32_t v) { return make<std::int64_t>(Kind::Int, v); }
    static SqlValue big_int(std::int64_t v) { return make<std::int64_t>(Kind::BigInt, v); }
    static SqlValue float_value(float v) { return make<double>(Kind::Float, static_cast<double>(v)); }
    static SqlValue double_value(double v) { return make<double>(Kind::Double, v); }
    static SqlValue decimal(std::string v) { return make<std::string>(Kind::Decimal, std::move(v)); }
    static SqlValue text(std::string v) { return make<std::string>(Kind::Text, std::move(v)); }
    static SqlValue bytes(ByteString v) { return make<ByteString>(Kind::Bytes, std::move(v)); }
    static SqlValue date(std::int32_t days) { return make<std::int64_t>(Kind::Date, days); }
    static SqlValue time(std::int64_t micros) { return make<std::int64_t>(Kind::Time, micros); }
    static SqlValue timestamp(std::int64_t micros) { return make<std::int64_t>(Kind::Timestamp, micros); }
    static SqlValue timestamp_tz(std::int64_t micros) { return make<std::int64_t>(Kind::TimestampTz, micros); }
    static SqlValue uuid(UuidBytes v) { return make<UuidBytes>(Kind::Uuid, v); }
    static SqlValue json(nlohmann::json v) { return make<nlohmann::json>(Kind::Json, std::move(v)); }
    static SqlValue array(std::vector<SqlValue> v) { return make<std::vector<SqlValue>>(Kind::Array, std::move(v)); }
    static SqlValue default_value() { return make<std::monostate>(Kind::Default); }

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
    std::expected<std::string, error::SqlError> to_text() const;

    // The JSON form used inside ARRAY values (nested arrays stay arrays).
    nlohmann::json to_json() const;

    bool operator==(const SqlValue& other) const;

private:
    using Payload = std::variant<std::monostate, bool, std::int64_t, double, std::string, ByteString, UuidBytes,
                                 nlohmann::json, std::vector<SqlValue>>;
    // The payload is built in place (no temporary variant to move from).
    template <class T, class... Args>
    SqlValue(Kind kind, std::in_place_type_t<T> type, Args&&... args)
        : kind_(kind), payload_(type, std::forward<Args>(args)...) {}
    template <class T, class... Args>
    static SqlValue make(Kind kind, Args&&... args) {
        return SqlValue(kind, std::in_place_type<T>, std::forward<Args>(args)...);
    }

    Kind kind_ = Kind::Null;
    Payload payload_;
};

}  // namespace sql
