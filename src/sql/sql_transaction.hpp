#pragma once

#include <expected>

#include "sql/sql_connection.hpp"

namespace sql {

// One "BEGIN IMMEDIATE" transaction. Dropped before commit() it sends "ROLLBACK"
// (outcome ignored). The connection must outlive the transaction and stay in place.
class SqlTransaction {
public:
    // Sends "BEGIN IMMEDIATE", which takes the write lock at once.
    static std::expected<SqlTransaction, error::SqlError> begin_immediate(SqlConnection& connection);

    SqlTransaction(SqlTransaction&& other) noexcept;
    SqlTransaction& operator=(SqlTransaction&&) = delete;
    SqlTransaction(const SqlTransaction&) = delete;
    ~SqlTransaction();

    // Marks the transaction finished, then sends "COMMIT". After a failed commit no
    // "ROLLBACK" follows: the open transaction is abandoned when the connection closes.
    std::expected<void, error::SqlError> commit();

    // Sends "ROLLBACK" now (outcome ignored); nothing more happens at destruction.
    void rollback();

    SqlConnection& connection() { return *connection_; }

private:
    explicit SqlTransaction(SqlConnection& connection) : connection_(&connection) {}
    SqlConnection* connection_;
    bool finished_ = false;
};

}  // namespace sql
