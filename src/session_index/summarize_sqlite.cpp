#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "json/document.hpp"
#include "session/session_entry.hpp"
#include "session_index/summarize.hpp"
#include "session_sqlite/session_file_connection.hpp"
#include "session_sqlite/session_file_sql.hpp"

namespace session_index {
namespace {

namespace sql_text = session_sqlite::sql_text;

Result<std::string> json_column(const sql::SqlRow& row) {
    auto text = row.get_text("json");
    if (!text) return fail(Error::session(fmt::format("SQLite row read failed: {}", text.error().display())));
    return std::move(*text);
}

std::optional<std::uint64_t> parse_count(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Result<SessionHeader> read_header(sql::SqlConnection& db) {
    auto rows = session_sqlite::map_outcome(db.query(sql_text::kSelectHeader));
    if (!rows) return fail(rows.error());
    if (rows->empty()) return fail(Error::session("SQLite session missing header row"));
    auto text = json_column((*rows)[0]);
    if (!text) return fail(text.error());
    auto header = SessionHeader::from_json_str(*text);
    if (!header) return fail(Error::json(header.error()));
    return std::move(*header);
}

// The meta rows: the count (when it parses; the last row of a key wins) and the name.
Result<void> read_meta(sql::SqlConnection& db, std::optional<std::uint64_t>& count, std::optional<std::string>& name) {
    auto rows = session_sqlite::map_outcome(db.query(sql_text::kSelectMeta));
    if (!rows) return fail(rows.error());
    for (const auto& row : *rows) {
        auto key = row.get_text("key");
        auto value = row.get_text("value");
        if (!key) return fail(Error::session(fmt::format("SQLite row read failed: {}", key.error().display())));
        if (!value) return fail(Error::session(fmt::format("SQLite row read failed: {}", value.error().display())));
        if (*key == "name" && !value->empty()) name = std::move(*value);
        if (*key == "message_count") count = parse_count(*value);
    }
    return {};
}

// Counts the message entries and takes the last session_info name; any entry that does
// not decode fails the file.
Result<void> count_entries(sql::SqlConnection& db, std::uint64_t& count, std::optional<std::string>& name) {
    auto rows = session_sqlite::map_outcome(db.query(sql_text::kSelectEntries));
    if (!rows) return fail(rows.error());
    json::Document scratch;
    std::optional<std::string> last_name;
    for (const auto& row : *rows) {
        auto text = json_column(row);
        if (!text) return fail(text.error());
        auto entry = SessionEntry::from_json_str(*text, scratch);
        if (!entry) return fail(Error::json(entry.error()));
        if (std::holds_alternative<MessageEntry>(entry->variant())) ++count;
        if (const auto* info = std::get_if<SessionInfoEntry>(&entry->variant()); info && info->name) {
            last_name = info->name;
        }
    }
    if (!name) name = std::move(last_name);
    return {};
}

}  // namespace

Result<SqliteSummary> summarize_sqlite(const std::filesystem::path& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    if (ec) return fail(Error::session_not_found(path.string()));
    auto db = session_sqlite::open_session_file(path, session_sqlite::FileOpen::ExistingOnly);
    if (!db) return fail(db.error());
    auto header = read_header(*db);
    if (!header) return fail(header.error());

    SqliteSummary summary{std::move(*header), 0, std::nullopt};
    std::optional<std::uint64_t> count;
    if (auto meta = read_meta(*db, count, summary.name); !meta) return fail(meta.error());
    if (count) {
        summary.message_count = *count;
    } else if (auto counted = count_entries(*db, summary.message_count, summary.name); !counted) {
        return fail(counted.error());
    }
    return summary;
}

}  // namespace session_index
