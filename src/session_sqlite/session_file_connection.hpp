#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <type_traits>

#include <fmt/format.h>

#include "error/error.hpp"
#include "session/session_header.hpp"
#include "sql/sql_connection.hpp"

namespace session_sqlite {

// Busy time-out of every session-file connection: a write while the agent writes waits
// for SQLite's lock instead of failing at once (the same limit as the session index).
inline constexpr std::uint32_t kBusyTimeoutMs = 5000;

// One rule for every SQLite call on a session file: a value passes through; an error of
// the SQL layer becomes Error::Session "SQLite session error: {}" with its display text.
// The calls run synchronously on the caller's thread, so no cancelled or faulted outcome
// exists here.
template <class T>
error::Result<T> map_outcome(std::expected<T, error::SqlError> outcome) {
    if (!outcome) return error::fail(error::Error::session(fmt::format("SQLite session error: {}", outcome.error().display())));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*outcome);
    }
}

enum class FileOpen {
    CreateIfMissing,  // the full rewrite: the file is made when it does not exist
    ExistingOnly,     // readers and the append: a missing file is an error, never created
};

// Opens a session file read-write with the busy time-out. With ExistingOnly a vanished
// file fails ("SQLite session error: Connection error: Failed to open database: …")
// instead of coming back as an empty database.
error::Result<sql::SqlConnection> open_session_file(const std::filesystem::path& path, FileOpen mode);

// The `json` column of a row as text; "SQLite row read failed: {}" otherwise.
error::Result<std::string> json_column(const sql::SqlRow& row);

// The header row of an open session file: "SQLite session missing header row" when
// there is none, the JSON kind when its text does not parse.
error::Result<session::SessionHeader> read_header(sql::SqlConnection& db);

}  // namespace session_sqlite
