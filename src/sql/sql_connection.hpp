#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error/sql_error.hpp"
#include "sql/sql_row.hpp"
#include "sql/sql_value.hpp"

namespace sql {

// What SqlConnection::open takes. With neither read_only nor read_write set the file
// is opened read-write and created when missing.
struct SqlConnectOptions {
    std::string path;
    bool read_only = false;
    bool read_write = false;
    bool create = false;
    bool uri = false;
    bool no_mutex = false;
    bool full_mutex = false;
    bool shared_cache = false;
    bool private_cache = false;
    std::uint32_t busy_timeout_ms = 0;  // 0: none set
};

// The sqlite3_open_v2 flags for `options`.
int open_flags(const SqlConnectOptions& options);

class SqlStatement;

// An open SQLite database. Every operation holds the connection's mutex for its whole
// duration, so a connection may be shared between threads and its statements never
// interleave. Closed by close() or when destroyed. Nothing is retried and nothing is
// rolled back by the layer itself (SQLite's busy handler waits up to the time-out).
class SqlConnection {
public:
    SqlConnection(SqlConnection&&) noexcept;
    SqlConnection& operator=(SqlConnection&&) noexcept;
    ~SqlConnection();

    // Opens the file; Connection "Failed to open database: {}" when SQLite refuses, and
    // "Invalid path: contains null byte" without calling SQLite. No handle is left behind.
    static std::expected<SqlConnection, error::SqlError> open(const SqlConnectOptions& options);

    // Runs every statement of `sql` without parameters or rows.
    std::expected<void, error::SqlError> execute(std::string_view sql);

    // Runs the first statement of `sql` (the rest is ignored) with `params` bound at
    // ?1, ?2, … and gives the number of rows it changed. A statement always finalizes.
    std::expected<std::uint64_t, error::SqlError> execute_with_params(std::string_view sql,
                                                              const std::vector<SqlValue>& params);

    // Runs the first statement of `sql` with `params` bound and gives every row in the
    // order SQLite produced them; on an error no row is returned.
    std::expected<std::vector<SqlRow>, error::SqlError> query(std::string_view sql,
                                                       const std::vector<SqlValue>& params = {});

    // As query, but hands each row to `each` in turn, read in place rather than kept; a failed
    // step ends the query with its error after the rows before it were handed over.
    std::expected<void, error::SqlError> query_each(std::string_view sql, const std::vector<SqlValue>& params,
                                                    const std::function<void(const SqlRowView&)>& each);
    // Prepares the first statement of `sql` once, for repeated execution.
    std::expected<SqlStatement, error::SqlError> prepare(std::string_view sql);

    // Closes the handle now (the result is not reported); later calls fail.
    void close();

    const std::string& path() const;
    bool is_open() const;

    struct Impl;

private:
    explicit SqlConnection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A prepared statement of one connection, executed any number of times with fresh
// parameters (as execute_with_params, without preparing again). Finalized when it goes
// away; it must not outlive its connection (which may move meanwhile).
class SqlStatement {
public:
    SqlStatement(SqlStatement&&) noexcept;
    SqlStatement& operator=(SqlStatement&&) noexcept;
    ~SqlStatement();

    // Binds `params` at ?1, ?2, … (the others NULL), steps once and gives the number of
    // rows changed; the statement is reset afterwards, success or failure.
    std::expected<std::uint64_t, error::SqlError> execute(const std::vector<SqlValue>& params);

private:
    friend class SqlConnection;
    struct Handle;
    SqlStatement(SqlConnection::Impl* connection, std::unique_ptr<Handle> handle);
    SqlConnection::Impl* connection_;
    std::unique_ptr<Handle> handle_;
};

}  // namespace sql
