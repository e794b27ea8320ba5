#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error/error.hpp"
#include "session/session_entry.hpp"
#include "session/session_file_lock.hpp"
#include "session/session_header.hpp"

namespace session {

// What the session index needs after a session file was written.
struct IndexRowUpdate {
    std::filesystem::path sessions_dir;
    std::filesystem::path path;
    SessionHeader header;
    std::uint64_t message_count = 0;
    std::optional<std::string> name;
};

// Refreshes the session's index row; its failures are its own (a write never fails
// because of the index).
using IndexUpdater = std::function<void(const IndexRowUpdate&)>;

// Inputs of a full rewrite. `sources` (aligned with `entries`, may be shorter) holds
// the text each entry was read from; a non-empty one is written back unchanged.
struct JsonlRewrite {
    std::filesystem::path path;
    SessionHeader header;
    std::vector<SessionEntry> entries;
    std::vector<std::string> sources;
    std::filesystem::path sessions_dir;
    std::optional<std::string> name;
    std::uint64_t message_count = 0;
    // What is known of the file being replaced; none for a new file (or when unknown).
    std::optional<DiskMark> disk;
    AppendOptions lock;
};

// Writes the header line and one line per entry into a new temporary file beside the
// session file; then, holding the session file's lock, copies after them every byte
// that other writers appended since the file was read (by `disk`), flushes the file to
// disk and renames it over the session file; then updates the index. A session file
// that no longer holds the bytes `disk` was taken from (replaced, changed or cut short
// since it was read) is not overwritten (Session error).
// On failure the temporary file is removed and the session file is untouched. Gives
// the mark of the new file.
error::Result<DiskMark> write_jsonl_file(const JsonlRewrite& job, const IndexUpdater& update_index);

// Inputs of an append: the prepared entry lines.
struct JsonlAppend {
    std::filesystem::path path;
    std::string bytes;
    std::filesystem::path sessions_dir;
    SessionHeader header;
    std::optional<std::string> name;
    std::uint64_t message_count = 0;
};

// Appends under the session file lock, then updates the index.
error::Result<AppendedAt> write_under_file_lock(const JsonlAppend& job, const IndexUpdater& update_index,
                                                const AppendOptions& options = {});

// Appends the text of one entry line (no line feed): its kept source, or the canonical
// form. A kept source that spans lines (a SQLite row or store v2 payload written with
// line breaks) loses the white space between its tokens, so the line stays one line.
// Fails only when the entry cannot be written as JSON (`out` then holds a partial text).
std::expected<void, json::Error> append_entry_line(std::string& out, const SessionEntry& entry,
                                                   std::string_view source);

}  // namespace session
