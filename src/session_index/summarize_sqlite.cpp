/*
 * Builds the summary of a SQLite session file from three reads over one connection: the header
 * row, the meta rows and, only when these give no usable count, all the entry rows. The count
 * travels as an optional, so its absence is what selects the slow path. A name found in the meta
 * rows is kept on either path, and the entries supply one only if none is set. Any failed step
 * ends the summary with its error instead of a partial result.
 */
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "json/document.hpp"
#include "platform/environment.hpp"
#include "session/session_entry.hpp"
#include "session/unsigned_text.hpp"
#include "session_index/summarize.hpp"
#include "session_sqlite/session_file_connection.hpp"
#include "session_sqlite/session_file_sql.hpp"

namespace session_index {

namespace {

namespace sql_text = session_sqlite::sql_text;

// The meta rows: the count (when it parses; the last row of a key wins) and the name.
error::Result<void> read_meta(sql::SqlConnection& db, std::optional<std::uint64_t>& count, std::optional<std::string>& name) {
    auto rows = session_sqlite::map_outcome(db.query(sql_text::kSelectMeta));
    if (!rows) return error::fail(rows.error());
    for (const auto& row : *rows) {
        auto key = row.get_text("key");
        auto value = row.get_text("value");
        if (!key) return error::fail(error::Error::session(fmt::format("SQLite row read failed: {}", key.error().display())));
        if (!value) return error::fail(error::Error::session(fmt::format("SQLite row read failed: {}", value.error().display())));
        // An empty value is the stored form of "no name", so it leaves the name unset.
        if (*key == "name" && !value->empty()) name = std::move(*value);
        // Text that does not parse leaves the count without a value, which sends the caller to the
        // entries.
        if (*key == "message_count") count = session::parse_unsigned_decimal(*value);
    }
    return {};
}

// Counts the message entries and takes the last session_info name; any entry that does
// not decode fails the file.
error::Result<void> count_entries(sql::SqlConnection& db, std::uint64_t& count, std::optional<std::string>& name) {
    auto rows = session_sqlite::map_outcome(db.query(sql_text::kSelectEntries));
    if (!rows) return error::fail(rows.error());
    json::Document scratch;
    std::optional<std::string> last_name;
    for (const auto& row : *rows) {
        auto text = session_sqlite::json_column(row);
        if (!text) return error::fail(text.error());
        auto entry = session::SessionEntry::from_json_str(*text, scratch);
        if (!entry) return error::fail(error::Error::json(entry.error()));
        // Adds to the caller's counter, which must therefore start at 0.
        if (std::holds_alternative<session::MessageEntry>(entry->variant())) ++count;
        if (const auto* info = std::get_if<session::SessionInfoEntry>(&entry->variant()); info && info->name) {
            last_name = info->name;
        }
    }
    if (!name) name = std::move(last_name);
    return {};
}

}  // namespace

error::Result<SqliteSummary> summarize_sqlite(const std::filesystem::path& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    // The status result itself is dropped; only the error code decides, before SQLite is asked to
    // open anything.
    if (ec) return error::fail(error::Error::session_not_found(platform::path_to_utf8(path)));
    auto db = session_sqlite::open_session_file(path, session_sqlite::FileOpen::ExistingOnly);
    if (!db) return error::fail(db.error());
    auto header = session_sqlite::read_header(*db);
    if (!header) return error::fail(header.error());

    SqliteSummary summary{std::move(*header), 0, std::nullopt};
    std::optional<std::uint64_t> count;
    if (auto meta = read_meta(*db, count, summary.name); !meta) return error::fail(meta.error());
    // Tests for presence, not for a non-zero value: a stored count of "0" is accepted without
    // decoding entries.
    if (count) {
        summary.message_count = *count;
    } else if (auto counted = count_entries(*db, summary.message_count, summary.name); !counted) {
        return error::fail(counted.error());
    }
    return summary;
}

}  // namespace session_index
