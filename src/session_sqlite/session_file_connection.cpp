#include "session_sqlite/session_file_connection.hpp"
#include "platform/environment.hpp"

#include "platform/file.hpp"

namespace session_sqlite {

error::Result<sql::SqlConnection> open_session_file(const std::filesystem::path& path, FileOpen mode) {
    // SQLite would block reading a FIFO: only a regular file (or none, to create) is opened.
    if (auto r = platform::check_regular_or_absent(path); !r) return error::fail(error::Error::io(r.error()));
    if (mode == FileOpen::CreateIfMissing)
        if (auto r = platform::create_private_file(path); !r) return error::fail(error::Error::io(r.error()));
    sql::SqlConnectOptions options;
    options.path = platform::path_to_utf8(path);
    options.read_write = true;
    options.create = mode == FileOpen::CreateIfMissing;
    options.busy_timeout_ms = kBusyTimeoutMs;
    return map_outcome(sql::SqlConnection::open(options));
}

}  // namespace session_sqlite
