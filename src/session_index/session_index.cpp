/*
 * Offers the index operations to callers that hold only its paths: each opens the index, does one
 * piece of work through the row functions and closes it on return. Saving a session gathers the
 * file's stats and builds the row before opening. The start-up checks look for the database file
 * first, so that asking about a missing index does not create one.
 */
#include "session_index/session_index.hpp"
#include "platform/environment.hpp"

#include <system_error>

#include "session_index/index_open.hpp"
#include "session_index/index_rows.hpp"
#include "platform/file_status.hpp"

namespace session_index {

SessionIndex SessionIndex::in_dir(const std::filesystem::path& sessions_dir) {
    return SessionIndex{sessions_dir / "session-index.sqlite", sessions_dir / "session-index.lock"};
}

std::filesystem::path SessionIndex::sessions_dir() const { return db_path.parent_path(); }

namespace {

constexpr std::int64_t kStaleAfterMs = 30'000;

}  // namespace

std::int64_t now_epoch_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

error::Result<void> try_upsert_session(const SessionIndex& index, const std::filesystem::path& session_file,
                                const session::SessionHeader& header, std::uint64_t message_count,
                                const std::optional<std::string>& name) {
    // Measured before the index is opened, so an unreadable session file fails without waiting for
    // the lock.
    auto stats = session_file_stats(session_file);
    if (!stats) return error::fail(stats.error());
    // Initialised by position, so the values must follow the member order of SessionIndexRow.
    SessionIndexRow row{platform::path_to_utf8(session_file), header.id,          header.cwd,        header.timestamp,
                        message_count,         stats->last_modified_ms, stats->size_bytes, name};
    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    return upsert_row(row, opened->connection);
}

void upsert_session(const std::filesystem::path& sessions_dir, const std::filesystem::path& session_file,
                    const session::SessionHeader& header, std::uint64_t message_count, const std::optional<std::string>& name,
                    LockWait wait) {
    SessionIndex index = SessionIndex::in_dir(sessions_dir);
    index.lock_wait = wait;
    (void)try_upsert_session(index, session_file, header, message_count, name);
}

error::Result<std::vector<SessionIndexRow>> list_sessions(const SessionIndex& index) {
    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    return query_rows(opened->connection);
}

error::Result<std::optional<std::int64_t>> last_sync_epoch_ms(const SessionIndex& index) {
    std::error_code ec;
    // With an error code, exists gives false when the check itself fails, so an index that cannot
    // be examined is treated as missing.
    if (!std::filesystem::exists(index.db_path, ec)) return std::optional<std::int64_t>{};
    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    return read_last_sync_epoch_ms(opened->connection);
}

bool rebuild_due(const SessionIndex& index, std::int64_t now_ms) {
    std::error_code ec;
    if (!std::filesystem::exists(index.db_path, ec)) return true;
    auto last_sync = last_sync_epoch_ms(index);
    // Both levels must hold: the read succeeded, and a time was stored that could be parsed.
    if (last_sync && *last_sync) {
        // Compared without subtracting the stored value: another writer may have left
        // any 64-bit number there, and now_ms - t could overflow.
        std::int64_t t = **last_sync;
        // With now_ms at 100000, a time of 70000 is still fresh, 69999 is due, and 100001 is due
        // because it lies in the future.
        return t > now_ms || t < now_ms - kStaleAfterMs;
    }
    // Without a usable sync time, the age of the database file decides. Unlike above, a file
    // modified after now_ms gives a negative age and is not due.
    auto status = platform::file_status(index.db_path);
    if (!status) return true;
    return now_ms - platform::epoch_ms(status->modified) > kStaleAfterMs;
}

}  // namespace session_index
