/*
 * Brings the index in line with the session files on disk, either wholesale or by difference. Both
 * ways walk the sessions directory and summarise files while the index is closed, then open it for
 * one writing transaction. The incremental way opens the index beforehand as well, to list the
 * known rows, and compares the last-sync time across the gap. If nobody else wrote in between, the
 * new listing is worked out in memory where possible; otherwise it is queried again.
 */
#include "session_index/rebuild.hpp"
#include "platform/environment.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <string_view>
#include <system_error>

#include "session_index/index_open.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/summarize.hpp"
#include "platform/file_status.hpp"

namespace session_index {

namespace {

namespace fs = std::filesystem;

bool is_candidate_name(const fs::path& path) {
    const std::string name = platform::path_to_utf8(path.filename());
    // The index lives in the directory being walked, and session-index.sqlite has an accepted
    // extension; without this test it would be taken for a session.
    if (name.starts_with("session-index.")) return false;
    // The extension starts at the last dot: "a.b.jsonl" passes, while ".jsonl", whose only dot
    // comes first, and "a.sqlite-wal" do not.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    return ext == "jsonl" || ext == "sqlite";
}

enum class Kind { Skip, Directory, File };

// What a listed entry is for the walk. The type the listing gave is used where it
// settles the question without another look at the file system: a plain regular
// file cannot be a link, while a directory may be a junction.
Kind kind_of(const fs::directory_entry& entry) {
    std::error_code ec;
    bool link = entry.is_symlink(ec);
    if (ec) return Kind::Skip;
    if (!link) {
        const bool file = entry.is_regular_file(ec);
        if (ec) return Kind::Skip;
        if (file) return Kind::File;
        const bool dir = entry.is_directory(ec);
        if (ec || !dir) return Kind::Skip;  // fifos, sockets and devices are never session files
        // The walk keeps no record of the directories it has visited, so staying out of linked
        // ones is what keeps it from going round in a circle. A linked directory falls through to
        // the check below, where its target is no regular file, and is skipped.
        if (!platform::is_link(entry.path())) return Kind::Directory;
    }
    // Linked directories are not entered; a link counts when its target is a regular file.
    const auto target = fs::status(entry.path(), ec);
    return !ec && fs::is_regular_file(target) ? Kind::File : Kind::Skip;
}

}  // namespace

// Uses its own stack in place of recursion, so deep nesting does not use up the call stack. The
// files come in whatever order the directory listings give.
std::vector<fs::path> collect_session_files(const fs::path& sessions_dir) {
    std::vector<fs::path> found;
    std::vector<fs::path> pending{sessions_dir};
    while (!pending.empty()) {
        fs::path dir = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        // An error on opening or advancing ends this directory only; files already found and
        // directories still pending are kept.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            const Kind kind = kind_of(entry);
            if (kind == Kind::Directory) pending.push_back(entry.path());
            if (kind != Kind::File) continue;
            if (is_candidate_name(entry.path())) found.push_back(entry.path());
        }
    }
    return found;
}

error::Result<void> reindex_all(const SessionIndex& index) {
    fs::path dir = index.db_path.parent_path();
    // A db_path that is a bare file name has an empty parent, which stands for the current
    // directory.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    (void)fs::status(dir, ec);
    if (ec) return {};

    auto rows = summarize_files(collect_session_files(dir));
    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    return replace_all_rows(rows, opened->connection);
}

// Merges two sequences that both run from newest to oldest. With listed times 50, 40, 30 and the
// row at 40 changed to 60, `moved` becomes {60, 40}, the rows at 50 and 30 are kept, and the
// result is 60, 50, 30. Had the new time been 30, it would tie with a kept row and the result
// would be none.
std::optional<std::vector<SessionIndexRow>> relisted_rows(std::vector<SessionIndexRow> listed,
                                                          const std::vector<SessionIndexRow>& changed,
                                                          const std::vector<std::string>& removed) {
    if (changed.empty() && removed.empty()) return listed;
    // The views point into `removed` and `changed`, which are left alone here. Views into `listed`
    // could dangle once its rows are moved to `kept`.
    std::unordered_set<std::string_view> affected(removed.begin(), removed.end());
    for (const SessionIndexRow& row : changed) affected.insert(row.path);
    // Times that must not be shared with a row that stays: the old times of the rows that
    // change or go, and the new times of the changed rows (distinct among themselves).
    std::unordered_set<std::int64_t> moved;
    for (const SessionIndexRow& row : changed)
        if (!moved.insert(row.last_modified_ms).second) return std::nullopt;
    std::vector<SessionIndexRow> kept;
    kept.reserve(listed.size() + changed.size());
    for (SessionIndexRow& row : listed) {
        if (affected.contains(row.path)) {
            moved.insert(row.last_modified_ms);
        } else {
            kept.push_back(std::move(row));
        }
    }
    // This needs a pass of its own because `moved` is complete only once all of `listed` has been
    // seen: a kept row may come before the affected row whose time it shares.
    for (const SessionIndexRow& row : kept)
        if (moved.contains(row.last_modified_ms)) return std::nullopt;

    std::vector<const SessionIndexRow*> added;
    added.reserve(changed.size());
    for (const SessionIndexRow& row : changed) added.push_back(&row);
    // The times are known to be distinct by now, so the order is fully determined and no stable
    // sort is needed.
    std::sort(added.begin(), added.end(),
              [](const auto* a, const auto* b) { return a->last_modified_ms > b->last_modified_ms; });
    std::vector<SessionIndexRow> out;
    out.reserve(kept.size() + added.size());
    auto next = added.begin();
    for (SessionIndexRow& row : kept) {
        for (; next != added.end() && (*next)->last_modified_ms > row.last_modified_ms; ++next) out.push_back(**next);
        out.push_back(std::move(row));
    }
    for (; next != added.end(); ++next) out.push_back(**next);
    return out;
}

error::Result<std::optional<std::vector<SessionIndexRow>>> reindex_changed(const SessionIndex& index) {
    using Listing = std::optional<std::vector<SessionIndexRow>>;
    fs::path dir = index.db_path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    (void)fs::status(dir, ec);
    if (ec) return Listing{};

    // The rows and the sync time they were listed at; a later sync time means another writer
    // has been at the index since.
    std::vector<SessionIndexRow> previous;
    error::Result<std::optional<std::int64_t>> listed_sync = std::optional<std::int64_t>{};
    {
        auto opened = open_index(index);
        auto rows = opened ? query_rows(opened->connection) : error::Result<std::vector<SessionIndexRow>>{};
        if (!opened || !rows) {
            if (auto done = reindex_all(index); !done) return error::fail(done.error());
            return Listing{};
        }
        previous = std::move(*rows);
        // Read in the same opening as the rows, so that the time belongs to exactly this listing.
        listed_sync = read_last_sync_epoch_ms(opened->connection);
    }
    // The pointers refer to elements of `previous`, which must therefore not be moved or resized
    // until refresh_files has returned.
    std::unordered_map<std::string, const SessionIndexRow*> known;
    known.reserve(previous.size());
    for (const SessionIndexRow& row : previous) known.emplace(row.path, &row);

    auto refreshed = refresh_files(collect_session_files(dir), known);
    std::vector<SessionIndexRow> changed;
    for (RefreshedRow& r : refreshed) {
        // The erase has to come before the move below, which would leave the path empty. What
        // remains in `known` after the loop has no usable file behind it and is deleted from the
        // index.
        known.erase(r.row.path);
        if (r.read) changed.push_back(std::move(r.row));
    }
    std::vector<std::string> removed;
    removed.reserve(known.size());
    for (const auto& [path, row] : known) removed.push_back(path);

    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    // Must be read before apply_row_changes, which sets a new time itself.
    const auto sync_now = read_last_sync_epoch_ms(opened->connection);
    // A failed read on either side counts as touched and leads to a fresh query. Two absent times
    // compare equal and count as untouched.
    const bool untouched = listed_sync && sync_now && *listed_sync == *sync_now;
    if (auto done = apply_row_changes(changed, removed, opened->connection); !done) return error::fail(done.error());
    if (untouched) {
        if (auto rows = relisted_rows(std::move(previous), changed, removed)) return Listing{std::move(*rows)};
    }
    auto rows = query_rows(opened->connection);
    // The changes are committed by this point, so a failed listing is given as none and not as a
    // failure.
    if (!rows) return Listing{};
    return Listing{std::move(*rows)};
}

}  // namespace session_index
