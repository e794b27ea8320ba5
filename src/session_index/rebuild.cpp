#include "session_index/rebuild.hpp"
#include "platform/environment.hpp"

#include <system_error>

#include "session_index/index_open.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/summarize.hpp"
#include "platform/file_status.hpp"

namespace session_index {

namespace {

namespace fs = std::filesystem;

bool is_candidate_name(const fs::path& path) {
    if (platform::path_to_utf8(path.filename()).starts_with("session-index.")) return false;
    return has_extension(path, "jsonl") || has_extension(path, "sqlite");
}

std::optional<SessionIndexRow> summarize_file(const fs::path& path) {
    if (!has_extension(path, "sqlite")) {
        auto row = summarize_jsonl(path);
        if (!row) return std::nullopt;
        return std::move(*row);
    }
    auto summary = summarize_sqlite(path);
    if (!summary) return std::nullopt;
    auto stats = session_file_stats(path);
    if (!stats) return std::nullopt;
    return SessionIndexRow{platform::path_to_utf8(path),         summary->header.id, summary->header.cwd,
                           summary->header.timestamp, summary->message_count, stats->last_modified_ms,
                           stats->size_bytes,     std::move(summary->name)};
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
            std::error_code type_ec;
            auto own = entry.symlink_status(type_ec);
            if (type_ec) continue;
            if (fs::is_symlink(own) || platform::is_link(entry.path())) {
                auto target = fs::status(entry.path(), type_ec);
                if (type_ec || !fs::is_regular_file(target)) continue;
            } else if (fs::is_directory(own)) {
                pending.push_back(entry.path());
                continue;
            } else if (!fs::is_regular_file(own)) {
                continue;  // fifos, sockets and devices are never session files
            }
            if (is_candidate_name(entry.path())) found.push_back(entry.path());
        }
    }
    return found;
}

std::vector<SessionIndexRow> summarize_files(const std::vector<fs::path>& files) {
    std::vector<SessionIndexRow> rows;
    rows.reserve(files.size());
    for (const auto& path : files) {
        if (auto row = summarize_file(path)) rows.push_back(std::move(*row));
    }
    return rows;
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

}  // namespace session_index
