#pragma once

#include <string_view>

namespace session_sqlite {

// The statements of a SQLite session file. Values are always bound, never spliced in.
namespace sql_text {

// Run by every writer before its transaction; readers never run it.
inline constexpr std::string_view kSchemaBatch =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "PRAGMA foreign_keys = ON;\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS kivo_session_header (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    json TEXT NOT NULL\n"
    ");\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS kivo_session_entries (\n"
    "    seq INTEGER PRIMARY KEY,\n"
    "    json TEXT NOT NULL\n"
    ");\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS kivo_session_meta (\n"
    "    key TEXT PRIMARY KEY,\n"
    "    value TEXT NOT NULL\n"
    ");";

inline constexpr std::string_view kDeleteEntries = "DELETE FROM kivo_session_entries";
inline constexpr std::string_view kDeleteHeader = "DELETE FROM kivo_session_header";
inline constexpr std::string_view kDeleteMeta = "DELETE FROM kivo_session_meta";
inline constexpr std::string_view kInsertHeader = "INSERT INTO kivo_session_header (id,json) VALUES (?1,?2)";
inline constexpr std::string_view kInsertEntry = "INSERT INTO kivo_session_entries (seq,json) VALUES (?1,?2)";
inline constexpr std::string_view kInsertMeta = "INSERT INTO kivo_session_meta (key,value) VALUES (?1,?2)";
inline constexpr std::string_view kReplaceMeta = "INSERT OR REPLACE INTO kivo_session_meta (key,value) VALUES (?1,?2)";

inline constexpr std::string_view kSelectHeader = "SELECT json FROM kivo_session_header LIMIT 1";
inline constexpr std::string_view kSelectEntries = "SELECT json FROM kivo_session_entries ORDER BY seq ASC";
inline constexpr std::string_view kSelectMeta =
    "SELECT key,value FROM kivo_session_meta WHERE key IN ('message_count','name')";

// The append's consistency check: header rows, and entry rows with their largest seq.
inline constexpr std::string_view kCountHeader = "SELECT count(*) AS n FROM kivo_session_header";
inline constexpr std::string_view kCountEntries =
    "SELECT count(*) AS n, coalesce(max(seq), 0) AS last FROM kivo_session_entries";

}  // namespace sql_text

}  // namespace session_sqlite
