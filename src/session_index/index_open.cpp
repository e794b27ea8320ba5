#include "platform/file.hpp"
#include "session_index/index_open.hpp"
#include "platform/environment.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "session_index/index_sql.hpp"

namespace session_index {

namespace {

constexpr std::uint32_t kBusyTimeoutMs = 5000;

error::Result<void> create_sessions_dir(const std::filesystem::path& dir) {
    // An empty directory path names nothing to create, so it counts as success.
    if (dir.empty()) return {};
    // The sessions folder holds the user's conversations: folders made here are private.
    if (auto made = platform::create_private_directories(dir); !made) return error::fail(error::Error::io(made.error()));
    return {};
}

}  // namespace

IndexLock::~IndexLock() {
    // A guard whose file is no longer open has nothing to unlock, so the check comes first.
    if (file_.is_open()) (void)file_.unlock();
}

error::Result<IndexLock> lock_index_file(platform::File file, LockWait wait) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto locked = file.try_lock_exclusive();
        if (locked && *locked) return IndexLock(std::move(file));
        // The limit is tested after a try and before the sleep, so even a zero limit gets one
        // attempt. With a limit of 100 ms and a poll of 30 ms, tries fall at about 0, 30, 60, 90
        // and 120 ms, and the last one gives up.
        if (std::chrono::steady_clock::now() - start >= wait.limit) {
            return error::fail(error::Error::session("Timed out waiting for session index lock"));
        }
        std::this_thread::sleep_for(wait.poll);
    }
}

error::Error pragma_journal_mode_error(const error::SqlError& e) { return step_error("PRAGMA journal_mode", e); }
error::Error pragma_synchronous_error(const error::SqlError& e) { return step_error("PRAGMA synchronous", e); }
error::Error pragma_wal_autocheckpoint_error(const error::SqlError& e) { return step_error("PRAGMA wal_autocheckpoint", e); }
error::Error pragma_foreign_keys_error(const error::SqlError& e) { return step_error("PRAGMA foreign_keys", e); }

error::Result<OpenIndex> open_index(const SessionIndex& index) {
    if (auto made = create_sessions_dir(index.sessions_dir()); !made) return error::fail(made.error());
    auto file = platform::File::open(index.lock_path, platform::OpenMode::CreateOrOpen, 0600);
    if (!file) return error::fail(error::Error::io(file.error()));
    // The lock is taken before the database file is checked or created, so callers of this
    // function take turns through all the steps below.
    auto lock = lock_index_file(std::move(*file), index.lock_wait);
    if (!lock) return error::fail(lock.error());

    // Comes before the creation step, so a path occupied by something other than a regular file is
    // refused before anything is opened there.
    if (auto r = platform::check_regular_or_absent(index.db_path); !r) return error::fail(error::Error::io(r.error()));
    // SQLite would create it (and its journal, which takes its mode) readable by everyone.
    if (auto r = platform::create_private_file(index.db_path); !r) return error::fail(error::Error::io(r.error()));
    sql::SqlConnectOptions options;
    options.path = platform::path_to_utf8(index.db_path);
    options.read_write = true;
    options.create = true;
    // The file lock orders just those who take it; the busy time-out covers waiting on SQLite's
    // own locks.
    options.busy_timeout_ms = kBusyTimeoutMs;
    auto connection = sql::SqlConnection::open(options);
    if (!connection) return error::fail(step_error("SQLite open", connection.error()));

    struct Pragma {
        std::string_view sql;
        error::Error (*error)(const error::SqlError&);
    };
    static constexpr Pragma kPragmas[] = {
        {sql_text::kPragmaJournalMode, pragma_journal_mode_error},
        {sql_text::kPragmaSynchronous, pragma_synchronous_error},
        {sql_text::kPragmaWalAutocheckpoint, pragma_wal_autocheckpoint_error},
        {sql_text::kPragmaForeignKeys, pragma_foreign_keys_error},
    };
    for (const auto& pragma : kPragmas) {
        // The first failure ends the sequence. The connection was declared after the lock, so it
        // is destroyed first and the database closes while the lock is still held.
        if (auto done = connection->execute(pragma.sql); !done) return error::fail(pragma.error(done.error()));
    }
    return OpenIndex{std::move(*lock), std::move(*connection)};
}

error::Result<void> ensure_schema(sql::SqlConnection& connection) {
    // Stops at the first failure, so the meta table is not attempted when the sessions table could
    // not be created.
    if (auto made = connection.execute(sql_text::kCreateSessions); !made) {
        return error::fail(step_error("Create sessions table", made.error()));
    }
    if (auto made = connection.execute(sql_text::kCreateMeta); !made) {
        return error::fail(step_error("Create meta table", made.error()));
    }
    return {};
}

}  // namespace session_index
