/*
 * Writes sessions to SQLite files in two ways: a full rewrite that replaces all rows, and an
 * append that adds rows after checking that the file holds what the caller expects. Both open the
 * file, run the schema batch, begin an immediate transaction, turn entries into JSON texts, insert
 * them with consecutive seq values, write the meta rows and commit last. An early return on an
 * error therefore leaves the transaction uncommitted. The combined entry point tries the append
 * first and falls back to the rewrite only when that check finds a mismatch.
 */
#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "platform/file.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_sqlite/session_file_connection.hpp"
#include "session_sqlite/session_file_sql.hpp"
#include "sql/sql_transaction.hpp"

namespace session_sqlite {

namespace {

using sql::SqlValue;

// Only a starting size: longer texts make the buffer grow.
constexpr std::size_t kInitialTextCapacity = 128;

// The values of the two meta rows, as derived from the entries of a full rewrite.
struct Summary {
    std::uint64_t message_count = 0;
    std::optional<std::string> name;
};

// The last entry with a name wins, and one without a name does not clear an earlier one. The index
// summary applies the same rule when it has to count entries, so the two must stay in step.
Summary summarize(const std::vector<session::SessionEntry>& entries) {
    Summary s;
    for (const auto& entry : entries) {
        if (std::holds_alternative<session::MessageEntry>(entry.variant())) ++s.message_count;
        if (const auto* info = std::get_if<session::SessionInfoEntry>(&entry.variant()); info && info->name) s.name = info->name;
    }
    return s;
}

// Exactly the four characters JSON allows as white space between tokens.
bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A kept source text (valid JSON, as it was read) without the white space between its
// tokens: the rows hold compact JSON even when the text came from a line written with
// spaces or from a payload spanning lines. Strings are copied untouched.
void append_compact(std::string& out, std::string_view json_text) {
    bool in_string = false;
    // Keeps an escaped quote from ending the string: in "a\" b" the backslash sets the flag, the
    // next quote only clears it, and the space after it is still inside the string and kept.
    bool escaped = false;
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < json_text.size(); ++i) {
        const char c = json_text[i];
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (is_json_space(c)) {
            // Copies whole runs instead of single characters. For {"a": 1} the space at index 5
            // flushes {"a": and moves the start to 6; the final append adds 1}. A second space in
            // a row flushes an empty run.
            out.append(json_text.substr(run, i - run));
            run = i + 1;
        } else if (c == '"') {
            in_string = true;
        }
    }
    // After trailing white space the start equals the size, for which substr gives an empty view
    // instead of throwing.
    out.append(json_text.substr(run));
}

// One text per entry, each built in its own buffer: the kept source text in compact
// form (so members this program does not know survive), else the canonical form.
error::Result<std::vector<std::string>> entry_texts(std::span<const session::SessionEntry> entries, std::span<const std::string> sources) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The sources may be fewer than the entries; an index beyond them counts as no source.
        std::string_view source = i < sources.size() ? std::string_view(sources[i]) : std::string_view{};
        std::string text;
        // A source that is empty or only white space also falls through to serialization, since
        // compacting it would store an empty text.
        if (source.find_first_not_of(" \t\n\r") != std::string_view::npos) {
            // Compacting only removes bytes, so the source size is enough room for the result.
            text.reserve(std::max(kInitialTextCapacity, source.size()));
            append_compact(text, source);
            texts.push_back(std::move(text));
            continue;
        }
        text.reserve(kInitialTextCapacity);
        // One entry that cannot be serialized fails the whole batch, before any of its texts is
        // inserted.
        if (auto written = entries[i].serialize(text); !written) return error::fail(error::Error::json(written.error()));
        texts.push_back(std::move(text));
    }
    return texts;
}

// The seq of new entry i after the stored ones: stored 5 and i 0 give 6. SQLite integers are
// signed 64-bit, so a larger result is capped at their maximum; the comparison with the stored
// count catches a sum that wrapped around.
std::int64_t saturated_seq(std::uint64_t stored, std::size_t i) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t seq = stored + i + 1;
    if (stored > kMax || seq > kMax || seq < stored) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(seq);
}

// Runs one statement with bound values and drops the number of changed rows, keeping only success
// or the mapped error.
error::Result<void> run(sql::SqlConnection& db, std::string_view statement, std::vector<SqlValue> params) {
    auto changed = map_outcome(db.execute_with_params(statement, params));
    if (!changed) return error::fail(changed.error());
    return {};
}

// One prepared insert for all entries; each text is moved into its parameter.
error::Result<void> insert_entries(sql::SqlConnection& db, std::vector<std::string> texts, std::uint64_t stored) {
    if (texts.empty()) return {};
    auto insert = map_outcome(db.prepare(sql_text::kInsertEntry));
    if (!insert) return error::fail(insert.error());
    std::vector<SqlValue> params;
    params.reserve(2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Clearing keeps the reserved capacity, so the two parameters of each row reuse the same
        // storage.
        params.clear();
        params.push_back(SqlValue::big_int(saturated_seq(stored, i)));
        params.push_back(SqlValue::text(std::move(texts[i])));
        if (auto done = map_outcome(insert->execute(params)); !done) return error::fail(done.error());
    }
    return {};
}

// The caller picks the statement: a plain insert once the rewrite has emptied the table,
// insert-or-replace for an append, where the keys may already exist. A missing name is stored as
// empty text because the value column is NOT NULL.
error::Result<void> write_meta(sql::SqlConnection& db, std::string_view statement, std::uint64_t count,
                        const std::optional<std::string>& name) {
    if (auto done = run(db, statement, {SqlValue::text("message_count"), SqlValue::text(fmt::format("{}", count))});
        !done) {
        return done;
    }
    return run(db, statement, {SqlValue::text("name"), SqlValue::text(name.value_or(""))});
}

// An immediate transaction takes the write lock at the start, so no other writer can change the
// file between the append's check and its inserts.
error::Result<sql::SqlTransaction> begin(sql::SqlConnection& db) {
    auto tx = map_outcome(sql::SqlTransaction::begin_immediate(db));
    if (!tx) return error::fail(tx.error());
    return std::move(*tx);
}

// A bare file name has an empty parent path, and then there is no directory to make.
error::Result<void> create_parent(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    if (parent.empty()) return {};
    if (auto made = platform::create_private_directories(parent); !made)
        return error::fail(error::Error::io(made.error()));
    return {};
}

// What the file holds, read inside the append's transaction.
struct StoredShape {
    std::int64_t header_rows = 0;
    std::int64_t entry_rows = 0;
    std::int64_t last_seq = 0;
};

error::Result<StoredShape> read_shape(sql::SqlConnection& db) {
    auto headers = map_outcome(db.query(sql_text::kCountHeader));
    if (!headers) return error::fail(headers.error());
    auto entries = map_outcome(db.query(sql_text::kCountEntries));
    if (!entries) return error::fail(entries.error());
    // Indexing row 0 is valid because an aggregate query without GROUP BY returns one row even for
    // an empty table; the last seq is then 0 through coalesce.
    auto n = map_outcome((*headers)[0].get_integer("n"));
    auto rows = map_outcome((*entries)[0].get_integer("n"));
    auto last = map_outcome((*entries)[0].get_integer("last"));
    if (!n) return error::fail(n.error());
    if (!rows) return error::fail(rows.error());
    if (!last) return error::fail(last.error());
    return StoredShape{*n, *rows, *last};
}

// Carries the mismatch flag beside the error so that the caller can tell a file with other
// contents, which may be rewritten, from a failure to open, lock, read or write, which is passed
// on.
struct AppendFailure {
    bool mismatch = false;  // the file exists but does not hold what the session expects
    error::Error error;
};

std::expected<void, AppendFailure> try_append(const std::filesystem::path& path,
                                              std::span<const session::SessionEntry> new_entries, std::uint64_t stored,
                                              std::uint64_t message_count, const std::optional<std::string>& name,
                                              std::span<const std::string> new_sources) {
    auto failed = [](error::Error e) { return std::unexpected(AppendFailure{false, std::move(e)}); };
    auto db = open_session_file(path, FileOpen::ExistingOnly);
    if (!db) return failed(db.error());
    if (auto schema = map_outcome(db->execute(sql_text::kSchemaBatch)); !schema) return failed(schema.error());
    // Declared after the connection and so destroyed before it, while the connection still exists.
    auto tx = begin(*db);
    if (!tx) return failed(tx.error());

    auto shape = read_shape(*db);
    if (!shape) return failed(shape.error());
    // The cap keeps the conversion to the signed type of the row counts in range.
    auto expected = static_cast<std::int64_t>(std::min<std::uint64_t>(stored, std::numeric_limits<std::int64_t>::max()));
    // The count and the last seq are both needed: rows 1, 2 and 4 make the expected 3 rows, but
    // end at seq 4. With stored 0 the entry table must be empty.
    if (shape->header_rows != 1 || shape->entry_rows != expected || shape->last_seq != expected) {
        return std::unexpected(AppendFailure{
            true, error::Error::session(fmt::format("SQLite session file does not match the session: {} header rows and {} "
                                             "entry rows (last seq {}), expected 1 header row and {} entry rows",
                                             shape->header_rows, shape->entry_rows, shape->last_seq, stored))});
    }

    auto texts = entry_texts(new_entries, new_sources);
    if (!texts) return failed(texts.error());
    if (auto done = insert_entries(*db, std::move(*texts), stored); !done) return failed(done.error());
    if (auto done = write_meta(*db, sql_text::kReplaceMeta, message_count, name); !done) return failed(done.error());
    if (auto done = map_outcome(tx->commit()); !done) return failed(done.error());
    return {};
}

}  // namespace

error::Result<void> save_full(const std::filesystem::path& path, const session::SessionHeader& header,
                       const std::vector<session::SessionEntry>& entries, const std::vector<std::string>& sources) {
    if (auto made = create_parent(path); !made) return made;
    auto db = open_session_file(path, FileOpen::CreateIfMissing);
    if (!db) return error::fail(db.error());
    if (auto schema = map_outcome(db->execute(sql_text::kSchemaBatch)); !schema) return schema;
    auto tx = begin(*db);
    if (!tx) return error::fail(tx.error());
    // The old rows go first because plain inserts follow, and seq 1 would collide with an existing
    // key. Until the commit, other connections still see the old rows.
    for (auto statement : {sql_text::kDeleteEntries, sql_text::kDeleteHeader, sql_text::kDeleteMeta}) {
        if (auto done = run(*db, statement, {}); !done) return done;
    }

    std::string header_text;
    header_text.reserve(kInitialTextCapacity);
    header_text += header.to_json_string();
    auto texts = entry_texts(entries, sources);
    if (!texts) return error::fail(texts.error());

    if (auto done = run(*db, sql_text::kInsertHeader, {SqlValue::text(header.id), SqlValue::text(header_text)}); !done) {
        return done;
    }
    // With 0 stored, numbering starts at seq 1, which the append's check relies on later.
    if (auto done = insert_entries(*db, std::move(*texts), 0); !done) return done;
    // Count and name come from the entries being written, whereas an append stores the values its
    // caller passes.
    auto summary = summarize(entries);
    if (auto done = write_meta(*db, sql_text::kInsertMeta, summary.message_count, summary.name); !done) return done;
    return map_outcome(tx->commit());
}

error::Result<void> append_entries(const std::filesystem::path& path, std::span<const session::SessionEntry> new_entries,
                            std::uint64_t stored, std::uint64_t message_count, const std::optional<std::string>& name,
                            std::span<const std::string> new_sources) {
    auto appended = try_append(path, new_entries, stored, message_count, name, new_sources);
    // The mismatch flag is dropped here: this entry point reports a mismatch as an error like the
    // others and never rewrites.
    if (!appended) return error::fail(std::move(appended.error().error));
    return {};
}

error::Result<WriteKind> append_or_rewrite(const std::filesystem::path& path, const session::SessionHeader& header,
                                    const std::vector<session::SessionEntry>& entries, const std::vector<std::string>& sources,
                                    std::uint64_t stored, std::uint64_t message_count,
                                    const std::optional<std::string>& name) {
    // Limits the start of the new entries to the list: with stored 10 and 7 entries the span is
    // empty instead of starting past the end. The check in the file still uses the full stored
    // value.
    std::size_t first_new = std::min<std::uint64_t>(stored, entries.size());
    std::span<const session::SessionEntry> fresh(entries.begin() + static_cast<std::ptrdiff_t>(first_new), entries.end());
    std::span<const std::string> fresh_sources;
    // With no sources beyond the stored entries the span stays empty, and the new entries are
    // serialized instead.
    if (sources.size() > first_new) {
        fresh_sources = std::span<const std::string>(sources.begin() + static_cast<std::ptrdiff_t>(first_new), sources.end());
    }
    auto appended = try_append(path, fresh, stored, message_count, name, fresh_sources);
    if (appended) return WriteKind::Appended;
    // Other failures must not reach the rewrite, which creates missing files and would bring a
    // deleted session back.
    if (!appended.error().mismatch) return error::fail(std::move(appended.error().error));
    // The append's connection and transaction ended when it returned, so the rewrite does not wait
    // on a lock held by this same call. It writes the whole session, not just the new entries.
    if (auto rewritten = save_full(path, header, entries, sources); !rewritten) return error::fail(rewritten.error());
    return WriteKind::Rewritten;
}

}  // namespace session_sqlite
