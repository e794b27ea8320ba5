#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace error {

// How a failed statement is classified (folded from SQLite's primary result code).
enum class SqlQueryErrorKind {
    InvalidStatement,
    ConstraintViolation,
    NotFound,
    PermissionDenied,
    TooLarge,
    Busy,
    Interrupted,
    Other,
};

// (field, message) pairs of a validation failure.
struct ValidationErrors {
    std::vector<std::pair<std::string, std::string>> entries;

    // "validation passed", "validation error on 'f': m", or the multi-line list form.
    std::string display() const;
    bool operator==(const ValidationErrors&) const = default;
};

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
        Generic,
    };

    static SqlError connection(std::string detail) { return {Kind::Connection, std::move(detail)}; }
    static SqlError query(std::string detail, std::optional<std::string> sqlstate = std::nullopt) {
        SqlError e{Kind::Query, std::move(detail)};
        e.sqlstate_ = std::move(sqlstate);
        return e;
    }
    // A failed statement: its kind, SQLite's message and the SQL text (never displayed).
    static SqlError query(SqlQueryErrorKind kind, std::string message, std::string sql_text) {
        SqlError e{Kind::Query, std::move(message)};
        e.query_kind_ = kind;
        e.sql_ = std::move(sql_text);
        return e;
    }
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
    static SqlError validation(ValidationErrors errors) {
        SqlError e{Kind::Validation, errors.display()};
        e.validation_ = std::move(errors);
        return e;
    }
    static SqlError io(std::string detail) { return {Kind::Io, std::move(detail)}; }
    static SqlError timeout() { return {Kind::Timeout, {}}; }
    static SqlError cancelled() { return {Kind::Cancelled, {}}; }
    static SqlError serialization(std::string detail) { return {Kind::Serialization, std::move(detail)}; }
    static SqlError generic(std::string detail) { return {Kind::Generic, std::move(detail)}; }

    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    const std::optional<std::string>& sqlstate() const { return sqlstate_; }
    const std::optional<std::string>& column() const { return column_; }
    // Query errors: the classification (Other unless given) and the failing SQL text.
    SqlQueryErrorKind query_kind() const { return query_kind_; }
    const std::string& sql() const { return sql_; }
    // Type errors: what was expected and what was found.
    const std::string& expected() const { return expected_; }
    const std::string& found() const { return found_; }
    const ValidationErrors& validation_errors() const { return validation_; }

    // The same type error attributed to a column (other kinds are returned unchanged).
    SqlError in_column(std::string column) const&;

    // "Connection error: {}", "Query error (SQLSTATE {}): {}", "Operation timed out", …
    std::string display() const;

    bool operator==(const SqlError&) const = default;

private:
    SqlError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
    std::optional<std::string> sqlstate_;
    std::optional<std::string> column_;
    std::string expected_;
    std::string found_;
    SqlQueryErrorKind query_kind_ = SqlQueryErrorKind::Other;
    std::string sql_;
    ValidationErrors validation_;
};

}  // namespace error
