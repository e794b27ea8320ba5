#include <system_error>

#include <fmt/format.h>

#include "json/document.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_sqlite/session_file_connection.hpp"
#include "session_sqlite/session_file_sql.hpp"

namespace session_sqlite {

Result<std::string> json_column(const sql::SqlRow& row) {
    auto text = row.get_text("json");
    if (!text) return fail(Error::session(fmt::format("SQLite row read failed: {}", text.error().display())));
    return std::move(*text);
}

Result<SessionHeader> read_header(sql::SqlConnection& db) {
    auto rows = map_outcome(db.query(sql_text::kSelectHeader));
    if (!rows) return fail(rows.error());
    if (rows->empty()) return fail(Error::session("SQLite session missing header row"));
    auto text = json_column((*rows)[0]);
    if (!text) return fail(text.error());
    auto header = SessionHeader::from_json_str(*text);
    if (!header) return fail(Error::json(header.error()));
    return std::move(*header);
}

Result<Session> load_session(const std::filesystem::path& path) {
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    if (ec) return fail(Error::session_not_found(path.string()));
    auto db = open_session_file(path, FileOpen::ExistingOnly);
    if (!db) return fail(db.error());
    auto header = read_header(*db);
    if (!header) return fail(header.error());

    auto rows = map_outcome(db->query(sql_text::kSelectEntries));
    if (!rows) return fail(rows.error());
    std::vector<SessionEntry> entries;
    std::vector<std::string> sources;
    entries.reserve(rows->size());
    sources.reserve(rows->size());
    json::Document scratch;
    for (const auto& row : *rows) {
        auto text = json_column(row);
        if (!text) return fail(text.error());
        auto decoded = SessionEntry::decode(*text, scratch);
        if (!decoded) return fail(Error::json(decoded.error()));
        if (decoded->has_unknown_members) sources.emplace_back(decoded->json_text);
        else sources.emplace_back();
        entries.push_back(std::move(decoded->entry));
    }
    db->close();

    Session session = Session::from_loaded(std::move(*header), std::move(entries), std::move(sources));
    session.path = path;
    session.prefer_sqlite = true;
    return session;
}

}  // namespace session_sqlite
