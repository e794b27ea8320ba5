#include "session_index/rebuild.hpp"
#include "platform/environment.hpp"

#include <string>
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
    if (name.starts_with("session-index.")) return false;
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
        if (!platform::is_link(entry.path())) return Kind::Directory;
    }
    // Linked directories are not entered; a link counts when its target is a regular file.
    const auto target = fs::status(entry.path(), ec);
    return !ec && fs::is_regular_file(target) ? Kind::File : Kind::Skip;
}

}  // namespace

std::vector<fs::path> collect_session_files(const fs::path& sessions_dir) {
    std::vector<fs::path> found;
    std::vector<fs::path> pending{sessions_dir};
    while (!pending.empty()) {
        fs::path dir = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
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
    if (dir.empty()) dir = ".";
    std::error_code ec;
    (void)fs::status(dir, ec);
    if (ec) return {};

    auto rows = summarize_files(collect_session_files(dir));
    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    return replace_all_rows(rows, opened->connection);
}

error::Result<void> reindex_changed(const SessionIndex& index) {
    fs::path dir = index.db_path.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    (void)fs::status(dir, ec);
    if (ec) return {};

    auto previous = list_sessions(index);
    if (!previous) return reindex_all(index);
    std::unordered_map<std::string, const SessionIndexRow*> known;
    known.reserve(previous->size());
    for (const SessionIndexRow& row : *previous) known.emplace(row.path, &row);

    auto refreshed = refresh_files(collect_session_files(dir), known);
    std::vector<SessionIndexRow> changed;
    for (RefreshedRow& r : refreshed) {
        known.erase(r.row.path);
        if (r.read) changed.push_back(std::move(r.row));
    }
    std::vector<std::string> removed;
    removed.reserve(known.size());
    for (const auto& [path, row] : known) removed.push_back(path);

    auto opened = open_index(index);
    if (!opened) return error::fail(opened.error());
    return apply_row_changes(changed, removed, opened->connection);
}

}  // namespace session_index
