/*
 * Holds the SQL text of the index as constants, with a helper that turns an SQL failure into a
 * session error. The sessions table has one row per path; meta holds key and value pairs, of which
 * the statements here use last_sync_epoch_ms. The parameter numbers and the selected column names
 * are tied to index_rows.cpp, which binds by position and reads by name, so both sides must change
 * together.
 */
#pragma once

#include <string_view>

#include <fmt/format.h>

#include "error/error.hpp"

namespace session_index {

// The failure of one step against the index, with SQLite's own words.
inline error::Error step_error(std::string_view step, const error::SqlError& e) {
    return error::Error::session(fmt::format("{}: {}", step, e.display()));
}

// The statements of session-index.sqlite. Values are always bound, never spliced in.
namespace sql_text {

inline constexpr std::string_view kPragmaJournalMode = "PRAGMA journal_mode = WAL";
// In WAL mode this syncs at checkpoints and not at each commit. A power loss may cost the latest
// commits but does not corrupt the database, and lost rows can be rebuilt from the session files.
inline constexpr std::string_view kPragmaSynchronous = "PRAGMA synchronous = NORMAL";
inline constexpr std::string_view kPragmaWalAutocheckpoint = "PRAGMA wal_autocheckpoint = 1000";
inline constexpr std::string_view kPragmaForeignKeys = "PRAGMA foreign_keys = ON";

// IF NOT EXISTS leaves an existing table as it is, so a column added here would not reach
// databases already created.
inline constexpr std::string_view kCreateSessions =
    "CREATE TABLE IF NOT EXISTS sessions (\n"
    "            path TEXT PRIMARY KEY,\n"
    "            id TEXT NOT NULL,\n"
    "            cwd TEXT NOT NULL,\n"
    "            timestamp TEXT NOT NULL,\n"
    "            message_count INTEGER NOT NULL,\n"
    "            last_modified_ms INTEGER NOT NULL,\n"
    "            size_bytes INTEGER NOT NULL,\n"
    "            name TEXT\n"
    "        )";

inline constexpr std::string_view kCreateMeta =
    "CREATE TABLE IF NOT EXISTS meta (\n"
    "            key TEXT PRIMARY KEY,\n"
    "            value TEXT NOT NULL\n"
    "        )";

// `excluded` is the row that could not be inserted. Every column except the key is overwritten, so
// a NULL name clears a stored one.
inline constexpr std::string_view kUpsertSession =
    "INSERT INTO sessions (path,id,cwd,timestamp,message_count,last_modified_ms,size_bytes,name)\n"
    "                     VALUES (?1,?2,?3,?4,?5,?6,?7,?8)\n"
    "                     ON CONFLICT(path) DO UPDATE SET\n"
    "                       id=excluded.id,\n"
    "                       cwd=excluded.cwd,\n"
    "                       timestamp=excluded.timestamp,\n"
    "                       message_count=excluded.message_count,\n"
    "                       last_modified_ms=excluded.last_modified_ms,\n"
    "                       size_bytes=excluded.size_bytes,\n"
    "                       name=excluded.name";

inline constexpr std::string_view kDeleteSession = "DELETE FROM sessions WHERE path = ?1";

inline constexpr std::string_view kSetLastSync =
    "INSERT INTO meta (key,value) VALUES ('last_sync_epoch_ms', ?1)\n"
    "                     ON CONFLICT(key) DO UPDATE SET value=excluded.value";

// Rows with equal times come in no defined order, which is why relisted_rows gives up on ties.
inline constexpr std::string_view kListSessions =
    "SELECT path,id,cwd,timestamp,message_count,last_modified_ms,size_bytes,name\n"
    "                         FROM sessions ORDER BY last_modified_ms DESC";

inline constexpr std::string_view kReadLastSync = "SELECT value FROM meta WHERE key='last_sync_epoch_ms' LIMIT 1";

inline constexpr std::string_view kDeleteAll = "DELETE FROM sessions";

inline constexpr std::string_view kInsertSession =
    "INSERT INTO sessions (path,id,cwd,timestamp,message_count,last_modified_ms,size_bytes,name)\n"
    "                         VALUES (?1,?2,?3,?4,?5,?6,?7,?8)";

}  // namespace sql_text

}  // namespace session_index
