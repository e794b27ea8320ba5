/*
 * Reads a row's values by column name: the name is turned into a position through the column table
 * the rows share, and the position indexes the row's own values. The typed getters all start from
 * get() and then check the value's kind. They turn its nullptr into a Type error, so a missing
 * column and a wrong kind reach the caller the same way.
 */
#include "sql/sql_row.hpp"

#include <fmt/format.h>

namespace sql {
namespace {

// The found field holds a sentence here instead of a type keyword, such as "column 'id' not
// found".
error::SqlError missing_column(std::string_view name, std::string_view expected) {
    return error::SqlError::type_mismatch(std::string(expected), fmt::format("column '{}' not found", name), std::string(name));
}

}  // namespace

SqlColumns::SqlColumns(std::vector<std::string> column_names) : names(std::move(column_names)) {
    positions.reserve(names.size());
    // Assignment overwrites an earlier entry, so names {"id", "name", "id"} map "id" to 2; emplace
    // would keep 0.
    for (std::size_t i = 0; i < names.size(); ++i) positions[names[i]] = i;
}

std::optional<std::size_t> SqlColumns::find(std::string_view name) const {
    // The map is keyed by std::string, so each lookup builds a temporary key. The match is exact,
    // case included.
    auto it = positions.find(std::string(name));
    if (it == positions.end()) return std::nullopt;
    return it->second;
}

const SqlValue* SqlRow::get(std::string_view name) const {
    auto position = columns_->find(name);
    // The second test covers a row with fewer values than column names.
    if (!position || *position >= values_.size()) return nullptr;
    return &values_[*position];
}

std::expected<std::int64_t, error::SqlError> SqlRow::get_integer(std::string_view name) const {
    const SqlValue* v = get(name);
    if (!v) return std::unexpected(missing_column(name, "i64"));
    switch (v->kind()) {
        case SqlValue::Kind::Bool:
        case SqlValue::Kind::TinyInt:
        case SqlValue::Kind::SmallInt:
        case SqlValue::Kind::Int:
        case SqlValue::Kind::BigInt: return v->as_int64();
        // Date, Time and the timestamps also land here, although their payload is a 64-bit
        // integer.
        default:
            return std::unexpected(error::SqlError::type_mismatch("i64", std::string(v->type_name()), std::string(name)));
    }
}

std::expected<std::string, error::SqlError> SqlRow::get_text(std::string_view name) const {
    const SqlValue* v = get(name);
    if (!v) return std::unexpected(missing_column(name, "String"));
    auto text = v->to_text();
    if (!text) return std::unexpected(text.error().in_column(std::string(name)));
    return text;
}

std::expected<std::optional<std::string>, error::SqlError> SqlRow::get_optional_text(std::string_view name) const {
    const SqlValue* v = get(name);
    if (!v) return std::unexpected(missing_column(name, "optional String"));
    // Must come before get_text, which reports NULL as a mismatch. A missing column has already
    // failed above and is not treated as NULL.
    if (v->is_null()) return std::optional<std::string>{};
    auto text = get_text(name);
    if (!text) return std::unexpected(text.error());
    return std::optional<std::string>(std::move(*text));
}

}  // namespace sql
