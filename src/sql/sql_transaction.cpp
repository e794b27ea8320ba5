/*
 * Brackets work on a borrowed connection between BEGIN IMMEDIATE and COMMIT or ROLLBACK, with
 * finished_ deciding whether the destructor still has to roll back.
 */
#include "sql/sql_transaction.hpp"

namespace sql {

std::expected<SqlTransaction, error::SqlError> SqlTransaction::begin_immediate(SqlConnection& connection) {
    // On failure no transaction object exists, so no ROLLBACK is sent.
    if (auto begun = connection.execute("BEGIN IMMEDIATE"); !begun) return std::unexpected(begun.error());
    return SqlTransaction(connection);
}

SqlTransaction::SqlTransaction(SqlTransaction&& other) noexcept
    : connection_(other.connection_), finished_(other.finished_) {
    // Otherwise destroying the moved-from object would roll back the transaction its new owner
    // still uses.
    other.finished_ = true;
}

SqlTransaction::~SqlTransaction() { rollback(); }

std::expected<void, error::SqlError> SqlTransaction::commit() {
    finished_ = true;
    return connection_->execute("COMMIT");
}

void SqlTransaction::rollback() {
    if (finished_) return;
    finished_ = true;
    (void)connection_->execute("ROLLBACK");
}

}  // namespace sql
