#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "session/session_header.hpp"
#include "sql/sql_connection.hpp"

namespace session_index {

// How long an operation waits for session-index.lock, and how often it retries.
struct LockWait {
    std::chrono::milliseconds limit{5000};
    std::chrono::milliseconds poll{50};
};

// The two files of the session index, both directly in the sessions directory.
struct SessionIndex {
    std::filesystem::path db_path;    // session-index.sqlite
    std::filesystem::path lock_path;  // session-index.lock
    session_index::LockWait lock_wait{};

    // The index of `sessions_dir` (the start-up passes config::sessions_dir()).
    static SessionIndex in_dir(const std::filesystem::path& sessions_dir);

    std::filesystem::path sessions_dir() const;
};

// One row of the index (one stored session).
struct SessionIndexRow {
    std::string path;
    std::string id;
    std::string cwd;
    std::string timestamp;
    std::uint64_t message_count = 0;
    std::int64_t last_modified_ms = 0;
    std::uint64_t size_bytes = 0;
    std::optional<std::string> name;

    bool operator==(const SessionIndexRow&) const = default;
};

// Every operation below opens the database for its own duration under the exclusive lock
// on session-index.lock (polled every LockWait::poll up to LockWait::limit, then
// "Timed out waiting for session index lock"), so they may run on any thread and
// serialise with each other and with other processes that honour the lock.

// Writes or replaces the row of `session_file` and sets the last-sync time. Every
// failure (unreadable file metadata, the lock, SQLite) is dropped: a save never fails
// because of the index, and a failed upsert leaves the index as it was.
void upsert_session(const std::filesystem::path& sessions_dir, const std::filesystem::path& session_file,
                    const session::SessionHeader& header, std::uint64_t message_count, const std::optional<std::string>& name,
                    LockWait wait = {});

// As upsert_session, but reports the failure (Session kind, or Io for the directory,
// the lock file and the file's metadata).
error::Result<void> try_upsert_session(const SessionIndex& index, const std::filesystem::path& session_file,
                                const session::SessionHeader& header, std::uint64_t message_count,
                                const std::optional<std::string>& name);

// Every row, newest last_modified_ms first. Creates the directory, the lock file and
// the database with its tables when missing. One unreadable row fails the listing.
error::Result<std::vector<SessionIndexRow>> list_sessions(const SessionIndex& index);

// The stored last-sync time on an open connection: none when absent or not a decimal
// integer. Does not create tables ("Query meta failed: {}" without them).
error::Result<std::optional<std::int64_t>> read_last_sync_epoch_ms(sql::SqlConnection& connection);

// The start-up's read of the last-sync time: none when session-index.sqlite does not
// exist (nothing is created then); otherwise opens the index under its lock and reads it.
error::Result<std::optional<std::int64_t>> last_sync_epoch_ms(const SessionIndex& index);

// Whether the start-up should rebuild: the index file is missing; or the last-sync time
// is more than 30,000 ms before `now_ms` or after it; or, when no time can be read, the
// index file was last modified more than 30 s before `now_ms`.
bool rebuild_due(const SessionIndex& index, std::int64_t now_ms);

// Milliseconds since the Unix epoch (UTC) now.
std::int64_t now_epoch_ms();

}  // namespace session_index
