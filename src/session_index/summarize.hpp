#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "json/record.hpp"
#include "error/error.hpp"
#include "session/session_header.hpp"
#include "session_index/session_index.hpp"

namespace session_index {

// The light view of one JSONL entry line: only "type" and "name" are read.
struct PartialEntry {
    std::string type;
    std::optional<std::string> name;
};

// The row of a JSONL session file: header fields, the number of "message" lines, the
// name of the last "session_info" line with a text name, the file's size and time.
// Lines that do not parse (bad JSON, invalid UTF-8, duplicate or non-text "type" or
// "name", empty lines) are skipped. Fails when the file cannot be opened or read, is
// empty, or its first line is not a session header (Session kind), or when its
// metadata cannot be read (Io kind).
error::Result<SessionIndexRow> summarize_jsonl(const std::filesystem::path& path);

struct SqliteSummary {
    session::SessionHeader header;
    std::uint64_t message_count = 0;
    std::optional<std::string> name;
};

// Header, message count and name of a SQLite session file, from its meta rows when they
// hold a count, else by decoding every entry. The file is never created. Fails with
// "Session not found: {}" when its metadata cannot be read, "SQLite session missing
// header row", "SQLite row read failed: {}", "SQLite session error: {}" or a JSON error.
error::Result<SqliteSummary> summarize_sqlite(const std::filesystem::path& path);

}  // namespace session_index

template <>
struct json::Record<session_index::PartialEntry> {
    static constexpr std::string_view name = "PartialEntry";
    static constexpr auto fields = std::make_tuple(json::field("type", &session_index::PartialEntry::type),
                                                   json::field("name", &session_index::PartialEntry::name));
};
