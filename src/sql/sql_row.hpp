#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error/sql_error.hpp"
#include "sql/sql_value.hpp"

namespace sql {

// The columns of one query result: names in order and name → position (when two
// columns share a name the later one wins). Shared by every row of the result.
struct SqlColumns {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> positions;

    explicit SqlColumns(std::vector<std::string> column_names);
    std::optional<std::size_t> find(std::string_view name) const;
};

// One result row: its values in column order. Immutable; safe to read from any thread.
class SqlRow {
public:
    SqlRow(std::vector<SqlValue> values, std::shared_ptr<const SqlColumns> columns)
        : values_(std::move(values)), columns_(std::move(columns)) {}

    const std::vector<SqlValue>& values() const { return values_; }
    const SqlColumns& columns() const { return *columns_; }

    // The named column's value; nullptr when the row has no such column.
    const SqlValue* get(std::string_view name) const;

    // Bool and the integer kinds widened to 64 bits. Any other kind (NULL included) or
    // a missing column is a Type error naming the column, expected "i64".
    std::expected<std::int64_t, error::SqlError> get_integer(std::string_view name) const;
    // Text or Decimal; any other kind or a missing column is a Type error naming the column.
    std::expected<std::string, error::SqlError> get_text(std::string_view name) const;
    // As get_text, but NULL gives none.
    std::expected<std::optional<std::string>, error::SqlError> get_optional_text(std::string_view name) const;

private:
    std::vector<SqlValue> values_;
    std::shared_ptr<const SqlColumns> columns_;
};

// One row of a running query, read in place: valid only until the query steps on.
class SqlRowView {
public:
    SqlRowView(const void* statement, std::shared_ptr<const SqlColumns> columns)
        : statement_(statement), columns_(std::move(columns)) {}

    const SqlColumns& columns() const { return *columns_; }
    // The value at `position` when SQLite holds an integer there; none for any other kind.
    std::optional<std::int64_t> integer(std::size_t position) const;
    // The text at `position` when SQLite holds valid UTF-8 text there; none for any other kind
    // and for text that SqlRow would have to repair.
    std::optional<std::string_view> text(std::size_t position) const;
    bool is_null(std::size_t position) const;
    // The row as SqlConnection::query gives it.
    SqlRow row() const;

private:
    const void* statement_;
    std::shared_ptr<const SqlColumns> columns_;
};

}  // namespace sql
