/*
 * Builds small, predictable session data for the index tests, either as JSON lines for a JSONL
 * file or as rows in a SQLite session file. The line builders return text without a newline, so
 * the caller adds it when joining lines. The helpers that touch the disk use fatal assertions,
 * which return from the helper alone; the calling test goes on unless it checks for the failure
 * itself.
 */
#include "fixtures.hpp"

#include <chrono>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/file_status.hpp"
#include "session_sqlite/session_file_sql.hpp"
#include "sql/sql_connection.hpp"

namespace index_fixtures {

// The version is fixed at 3, while the other values come from the caller or the defaults in the
// declaration.
session::SessionHeader header(const std::string& id, const std::string& cwd, const std::string& timestamp) {
    session::SessionHeader h;
    h.type = "session";
    h.version = 3;
    h.id = id;
    h.timestamp = timestamp;
    h.cwd = cwd;
    return h;
}

std::string header_line(const std::string& id, const std::string& cwd) { return header(id, cwd).to_json_string(); }

// The id and text are pasted in without JSON escaping, so a quote or backslash in them would give
// a broken line. Doubled braces are how fmt writes a literal brace.
std::string user_message_line(const std::string& id, const std::string& text) {
    return fmt::format(
        R"({{"type":"message","id":"{}","timestamp":"2026-12-14T19:56:33.000Z","message":{{"role":"user","content":"{}"}}}})",
        id, text);
}

std::string model_change_line(const std::string& id) {
    return fmt::format(
        R"({{"type":"model_change","id":"{}","timestamp":"2026-12-14T19:56:33.000Z","provider":"p","modelId":"m"}})", id);
}

std::string session_info_line(const std::string& id, const std::optional<std::string>& name) {
    // The quotes belong to the argument and not to the template, because null has to appear bare:
    // "x" gives "name":"x", and nullopt gives "name":null.
    return fmt::format(R"({{"type":"session_info","id":"{}","timestamp":"2026-12-14T19:56:34.000Z","name":{}}})", id,
                       name ? fmt::format("\"{}\"", *name) : "null");
}

void write_sqlite_session(const std::filesystem::path& path, const std::string& header_json,
                          const std::vector<std::string>& entries,
                          const std::vector<std::pair<std::string, std::string>>& meta) {
    using sql::SqlValue;
    sql::SqlConnectOptions options;
    options.path = path.string();
    auto db = sql::SqlConnection::open(options);
    ASSERT_TRUE(db) << db.error().display();
    ASSERT_TRUE(db->execute(session_sqlite::sql_text::kSchemaBatch));
    // An empty header leaves the header row out, which lets a test build a session file that has
    // entries but no header.
    if (!header_json.empty()) {
        ASSERT_TRUE(db->execute_with_params(session_sqlite::sql_text::kInsertHeader,
                                            {SqlValue::text("hdr"), SqlValue::text(header_json)}));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(db->execute_with_params(session_sqlite::sql_text::kInsertEntry,
                                            {SqlValue::big_int(static_cast<std::int64_t>(i + 1)),
                                             SqlValue::text(entries[i])}));
    }
    for (const auto& [key, value] : meta) {
        ASSERT_TRUE(db->execute_with_params(session_sqlite::sql_text::kReplaceMeta,
                                            {SqlValue::text(key), SqlValue::text(value)}));
    }
}

void set_mtime_ms(const std::filesystem::path& path, std::int64_t ms) {
    ASSERT_TRUE(platform::set_file_modified(path, platform::FileTime(std::chrono::milliseconds(ms))));
}

}  // namespace index_fixtures
