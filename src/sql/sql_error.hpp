/*
 * Carries one failure as a plain value: a kind plus the fields that kind needs. The constructor is
 * private, so errors are built through the static factories, which decide what gets filled in.
 * Most set only the detail text; a query error may add an SQLSTATE, and a type mismatch uses the
 * expected, found and column fields instead.
 */
#pragma once

#include <optional>
#include <string>

namespace sql {

// An error of the SQL access layer; display() is its one-line form.
class SqlError {
public:
    enum class Kind {
        Connection,
        Query,
        Type,
        Transaction,
        Protocol,
        Pool,
        Schema,
        Configuration,
        Validation,
        Io,
        Timeout,
        Cancelled,
        Serialization,
    };

    static SqlError connection(std::string detail) { return {Kind::Connection, std::move(detail)}; }
    static SqlError query(std::string detail, std::optional<std::string> sqlstate = std::nullopt) {
        SqlError e{Kind::Query, std::move(detail)};
        e.sqlstate_ = std::move(sqlstate);
        return e;
    }
    // Leaves detail() empty; the information sits in the three fields set below. Reading TEXT
    // column "n" with SqlRow::get_integer, for example, gives expected "i64", found "TEXT" and
    // column "n". The column stays unset when the value is checked without knowing where it came
    // from, as SqlValue::to_text does.
    static SqlError type_mismatch(std::string expected, std::string found, std::optional<std::string> column = {}) {
        SqlError e{Kind::Type, {}};
        e.expected_ = std::move(expected);
        e.found_ = std::move(found);
        e.column_ = std::move(column);
        return e;
    }
    static SqlError transaction(std::string detail) { return {Kind::Transaction, std::move(detail)}; }
    static SqlError protocol(std::string detail) { return {Kind::Protocol, std::move(detail)}; }
    static SqlError pool(std::string detail) { return {Kind::Pool, std::move(detail)}; }
    static SqlError schema(std::string detail) { return {Kind::Schema, std::move(detail)}; }
    static SqlError configuration(std::string detail) { return {Kind::Configuration, std::move(detail)}; }
    static SqlError validation(std::string detail) { return {Kind::Validation, std::move(detail)}; }
    static SqlError io(std::string detail) { return {Kind::Io, std::move(detail)}; }
    // Timeout and cancellation carry no detail, so the kind alone tells them apart.
    static SqlError timeout() { return {Kind::Timeout, {}}; }
    static SqlError cancelled() { return {Kind::Cancelled, {}}; }
    static SqlError serialization(std::string detail) { return {Kind::Serialization, std::move(detail)}; }

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    const std::optional<std::string>& sqlstate() const { return sqlstate_; }
    const std::optional<std::string>& column() const { return column_; }

    // "Connection error: {}", "Query error (SQLSTATE {}): {}", "Operation timed out", …
    std::string display() const;

    // Compares every field, wording included: two errors of the same kind with different detail
    // texts are unequal. Compare kind() to test only the category.
    bool operator==(const SqlError&) const = default;

private:
    SqlError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
    std::optional<std::string> sqlstate_;
    std::optional<std::string> column_;
    std::string expected_;
    std::string found_;
};

}  // namespace sql
