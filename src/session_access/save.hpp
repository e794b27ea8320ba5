#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "error/error.hpp"
#include "session/jsonl_writer.hpp"
#include "session/session.hpp"
#include "session/wall_clock.hpp"

namespace session_access {

struct SaveOptions {
    // Refreshes the index row after a write; by default the session index of the
    // sessions directory.
    session::IndexUpdater update_index;
    // The clock that names a new file, and the working directory it is filed under
    // (by default the process's).
    session::WallClock clock = session::system_now_ms;
    std::optional<std::filesystem::path> working_dir;
    session::AppendOptions append;
};

// The directory name a working directory's sessions are filed under: "--{}--" with the
// path's leading slashes and backslashes removed and every "/", "\" and ":" turned into "-".
std::string session_dir_name(std::string_view working_dir);

// The file name of a new session: "{UTC time}_{first 8 characters of the id, sanitised}.{ext}".
std::string session_file_name(std::int64_t unix_ms, std::string_view session_id, std::string_view extension);

// Writes the session to its own back end (SQLite or JSONL; a store v2 is never
// written) and refreshes its index row. A session without a path gets a new file
// under the sessions directory. Appends the entries not yet on disk, or rewrites the
// whole file when Session::needs_full_rewrite says so; a session read from a store v2
// is rewritten in full (completed from the store first when it was read only in part),
// after which its JSONL file is the session and `v2_store_dir` is cleared. After a
// failure the counters are unchanged, so the next save writes the same entries again.
error::Result<void> save_session(session::Session& session, const SaveOptions& options = {});

// Completes a session read only in part from its store v2: the store's entries in
// full, then the entries never written. Fails, changing nothing, when the store's full
// read skipped entries or found orphaned links.
error::Result<void> rehydrate_from_v2(session::Session& session);

}  // namespace session_access
