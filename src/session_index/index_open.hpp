#pragma once

#include <string>

#include "platform/file.hpp"
#include "error/error.hpp"
#include "session_index/session_index.hpp"
#include "sql/sql_connection.hpp"

namespace session_index {

// The exclusive lock on session-index.lock: released and the file closed when the
// guard goes away.
class IndexLock {
public:
    IndexLock(IndexLock&&) noexcept = default;
    IndexLock& operator=(IndexLock&&) noexcept = default;
    ~IndexLock();

private:
    friend error::Result<IndexLock> lock_index_file(platform::File file, LockWait wait);
    explicit IndexLock(platform::File file) : file_(std::move(file)) {}
    platform::File file_;
};

// Tries the exclusive whole-file lock at once, then every `wait.poll` until
// `wait.limit` has passed since the first try: "Timed out waiting for session index
// lock" (Session kind; the file is closed then). The failure's reason is not examined.
error::Result<IndexLock> lock_index_file(platform::File file, LockWait wait);

// An opened index: the lock held and the database connection with its pragmas set.
// The connection closes before the lock is released.
struct OpenIndex {
    IndexLock lock;
    sql::SqlConnection connection;
};

// The opening sequence shared by every operation: create the sessions directory (Io),
// open and lock session-index.lock (Io; time-out), open session-index.sqlite read-write,
// created when missing, with a 5000 ms busy time-out ("SQLite open: {}"), then the four
// pragmas, each failure with its own prefix ("PRAGMA journal_mode: {}", …).
error::Result<OpenIndex> open_index(const SessionIndex& index);

// The index's schema: "Create sessions table: {}", "Create meta table: {}".
error::Result<void> ensure_schema(sql::SqlConnection& connection);

error::Error pragma_journal_mode_error(const error::SqlError& e);
error::Error pragma_synchronous_error(const error::SqlError& e);
error::Error pragma_wal_autocheckpoint_error(const error::SqlError& e);
error::Error pragma_foreign_keys_error(const error::SqlError& e);

}  // namespace session_index
