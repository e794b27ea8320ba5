/*
 * Reads a SQLite session file back into a session, and holds the row and header readers that the
 * index summary also uses. Loading goes from the header to the entries in seq order, decodes each
 * text and hands the results over as two parallel lists, entries and source texts. The first row
 * that cannot be read or decoded ends the load with an error.
 */
#include <system_error>

#include <fmt/format.h>

#include "json/document.hpp"
#include "platform/environment.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_sqlite/session_file_connection.hpp"
#include "session_sqlite/session_file_sql.hpp"

namespace session_sqlite {

error::Result<std::string> json_column(const sql::SqlRow& row) {
    auto text = row.get_text("json");
    if (!text) return error::fail(error::Error::session(fmt::format("SQLite row read failed: {}", text.error().display())));
    return std::move(*text);
}

error::Result<session::SessionHeader> read_header(sql::SqlConnection& db) {
    auto rows = map_outcome(db.query(sql_text::kSelectHeader));
    if (!rows) return error::fail(rows.error());
    // Must come before the access to row 0, since an empty table is a valid query result.
    if (rows->empty()) return error::fail(error::Error::session("SQLite session missing header row"));
    auto text = json_column((*rows)[0]);
    if (!text) return error::fail(text.error());
    auto header = session::SessionHeader::from_json_str(*text);
    if (!header) return error::fail(error::Error::json(header.error()));
    return std::move(*header);
}

error::Result<session::Session> load_session(const std::filesystem::path& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    if (ec) return error::fail(error::Error::session_not_found(platform::path_to_utf8(path)));
    auto db = open_session_file(path, FileOpen::ExistingOnly);
    if (!db) return error::fail(db.error());
    auto header = read_header(*db);
    if (!header) return error::fail(header.error());

    auto rows = map_outcome(db->query(sql_text::kSelectEntries));
    if (!rows) return error::fail(rows.error());
    std::vector<session::SessionEntry> entries;
    std::vector<std::string> sources;
    entries.reserve(rows->size());
    sources.reserve(rows->size());
    json::Document scratch;
    for (const auto& row : *rows) {
        auto text = json_column(row);
        if (!text) return error::fail(text.error());
        auto decoded = session::SessionEntry::decode(*text, scratch);
        if (!decoded) return error::fail(error::Error::json(decoded.error()));
        // The text is kept only if decoding found members the entry type cannot hold; otherwise an
        // empty string takes its place, so that sources[i] still belongs to entries[i].
        if (decoded->has_unknown_members) sources.emplace_back(decoded->json_text);
        else sources.emplace_back();
        entries.push_back(std::move(decoded->entry));
    }
    // The rows are already decoded into memory, so the connection is not needed to build the
    // session.
    db->close();

    session::Session session = session::Session::from_loaded(std::move(*header), std::move(entries), std::move(sources));
    session.path = path;
    session.prefer_sqlite = true;
    return session;
}

}  // namespace session_sqlite
