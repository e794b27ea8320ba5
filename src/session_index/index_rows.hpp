#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "session_index/session_index.hpp"
#include "sql/sql_connection.hpp"

namespace session_index {

// One transaction (BEGIN IMMEDIATE … COMMIT) writing or replacing `row` by its path and
// setting the last-sync time; after a failed step it is rolled back.
error::Result<void> upsert_row(const SessionIndexRow& row, sql::SqlConnection& connection);

// Every row, newest last_modified_ms first; the first unreadable row fails the listing.
error::Result<std::vector<SessionIndexRow>> query_rows(sql::SqlConnection& connection);

// Replaces every row with `rows` and sets the last-sync time, in one transaction; on any
// failure the previous rows stay.
error::Result<void> replace_all_rows(const std::vector<SessionIndexRow>& rows, sql::SqlConnection& connection);

// Writes or replaces `changed` by path, deletes the rows of `removed` and sets the last-sync
// time, in one transaction; on any failure the previous rows stay.
error::Result<void> apply_row_changes(const std::vector<SessionIndexRow>& changed,
                                      const std::vector<std::string>& removed, sql::SqlConnection& connection);

struct FileStats {
    std::int64_t last_modified_ms = 0;
    std::uint64_t size_bytes = 0;
};

// Last-write time (ms since the epoch, 0 before it) and size of a session file; for a
// ".sqlite" file its "-wal" and "-shm" companions count too (size summed, later time).
// Io kind when the file's own metadata cannot be read.
error::Result<FileStats> session_file_stats(const std::filesystem::path& path);

// The same for the file alone.
error::Result<FileStats> own_file_stats(const std::filesystem::path& path);

// Whether the final component has exactly the extension `ext` (case-sensitive; a
// leading dot does not start an extension).
bool has_extension(const std::filesystem::path& path, std::string_view ext);

}  // namespace session_index
