/*
 * Formats SQL-layer and validation failures as text and attaches column names to type errors. The
 * kind chooses which fields are shown: Type uses the expected and found texts instead of the
 * detail, and Query adds the SQLSTATE when there is one. A ValidationErrors list is rendered when
 * the SqlError is created, and that text is the detail printed later.
 */
#include "error/sql_error.hpp"

#include <fmt/format.h>

namespace error {

// In the list form each entry ends with a newline, so two entries give three lines and a trailing
// newline; the other forms have none.
std::string ValidationErrors::display() const {
    if (entries.empty()) return "validation passed";
    if (entries.size() == 1) return fmt::format("validation error on '{}': {}", entries[0].first, entries[0].second);
    std::string out = "validation errors:\n";
    for (const auto& [field, message] : entries) out += fmt::format("  - {}: {}\n", field, message);
    return out;
}

// Works on a copy, so the original keeps its column; a column already set on a type error is
// replaced.
SqlError SqlError::in_column(std::string column) const& {
    SqlError copy = *this;
    if (copy.kind_ == Kind::Type) copy.column_ = std::move(column);
    return copy;
}

std::string SqlError::display() const {
    switch (kind_) {
        case Kind::Connection: return fmt::format("Connection error: {}", detail_);
        case Kind::Query:
            if (sqlstate_) return fmt::format("Query error (SQLSTATE {}): {}", *sqlstate_, detail_);
            return fmt::format("Query error: {}", detail_);
        case Kind::Type:
            // For example "Type error in column 'age': expected INTEGER, found TEXT".
            if (column_) return fmt::format("Type error in column '{}': expected {}, found {}", *column_, expected_, found_);
            return fmt::format("Type error: expected {}, found {}", expected_, found_);
        case Kind::Transaction: return fmt::format("Transaction error: {}", detail_);
        case Kind::Protocol: return fmt::format("Protocol error: {}", detail_);
        case Kind::Pool: return fmt::format("Pool error: {}", detail_);
        case Kind::Schema: return fmt::format("Schema error: {}", detail_);
        case Kind::Configuration: return fmt::format("Configuration error: {}", detail_);
        case Kind::Validation: return fmt::format("Validation error: {}", detail_);
        case Kind::Io: return fmt::format("I/O error: {}", detail_);
        // The factories for this kind and Cancelled store an empty detail, so the text is fixed.
        case Kind::Timeout: return "Operation timed out";
        case Kind::Cancelled: return "Operation cancelled";
        case Kind::Serialization: return fmt::format("Serialization error: {}", detail_);
        case Kind::Generic: return detail_;
    }
    return detail_;
}

}  // namespace error
