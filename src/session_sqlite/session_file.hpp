#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "session/session.hpp"
#include "session/session_entry.hpp"
#include "session/session_header.hpp"

namespace session_sqlite {

// SQLite session files: the header row, one row per entry (seq 1..n) and two meta rows
// (message_count, name). Every write is one BEGIN IMMEDIATE transaction; a failure rolls
// it back and leaves the tables as they were. Calls run on the caller's thread and block
// (SQLite waits up to 5 s for a lock another writer holds). Errors come as
// "SQLite session error: {}" (Session kind) unless stated otherwise.

// Replaces every row with `header` and `entries`; the meta rows are derived from the
// entries. Creates the file and its missing parent directories (Io kind on failure).
// `sources` (aligned with `entries`, may be shorter) are entry texts as read; a non-empty
// one is stored as it is so that members this program does not know survive.
error::Result<void> save_full(const std::filesystem::path& path, const session::SessionHeader& header,
                       const std::vector<session::SessionEntry>& entries, const std::vector<std::string>& sources = {});

// Adds `new_entries` as seq stored+1, stored+2, … and replaces the meta rows with
// `message_count` and `name`. Never creates the file: a file that vanished fails at the
// open. Inside the transaction the file must hold one header row and exactly `stored`
// entry rows ending at seq `stored`; otherwise nothing is written and the append fails
// with "SQLite session file does not match the session: {}" (see append_or_rewrite).
error::Result<void> append_entries(const std::filesystem::path& path, std::span<const session::SessionEntry> new_entries,
                            std::uint64_t stored, std::uint64_t message_count, const std::optional<std::string>& name,
                            std::span<const std::string> new_sources = {});

enum class WriteKind { Appended, Rewritten };

// The append of the entries after `stored`; when the file exists but does not hold what
// the session expects (header row missing, another entry count), a full rewrite of the
// whole session instead. A missing file still fails: it is never brought back.
error::Result<WriteKind> append_or_rewrite(const std::filesystem::path& path, const session::SessionHeader& header,
                                    const std::vector<session::SessionEntry>& entries, const std::vector<std::string>& sources,
                                    std::uint64_t stored, std::uint64_t message_count,
                                    const std::optional<std::string>& name);

// Reads a session back: "Session not found: {}" when the path has no metadata, "SQLite
// session missing header row", "SQLite row read failed: {}", or the JSON kind for a
// header or entry text that does not parse (no entry is skipped). The file is never
// created and no schema statement runs. The session has its entry index derived,
// `path` set, `prefer_sqlite` set and `persisted_count` = the number of entries.
error::Result<session::Session> load_session(const std::filesystem::path& path);

}  // namespace session_sqlite
