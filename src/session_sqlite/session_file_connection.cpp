#include "session_sqlite/session_file_connection.hpp"

namespace session_sqlite {

error::Result<sql::SqlConnection> open_session_file(const std::filesystem::path& path, FileOpen mode) {
    sql::SqlConnectOptions options;
    options.path = path.string();
    options.read_write = true;
    options.create = mode == FileOpen::CreateIfMissing;
    options.busy_timeout_ms = kBusyTimeoutMs;
    return map_outcome(sql::SqlConnection::open(options));
}

}  // namespace session_sqlite
