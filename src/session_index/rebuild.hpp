#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "error/error.hpp"
#include "session_index/session_index.hpp"

namespace session_index {

// Replaces every row of the index with a fresh summary of every session file under
// the sessions directory (the parent of db_path), in one transaction. The files are
// read without the index lock; only the replacement takes it. A file that cannot be
// read, parsed or measured is skipped silently; a missing sessions directory is success
// with nothing done. Fails only on opening the index or on the replacement, leaving
// the previous rows in place.
error::Result<void> reindex_all(const SessionIndex& index);

// Brings the index to the rows reindex_all would write, reading only the session files whose
// size or modification time differs from their row, and the files without one; the rows of
// files no longer found (or no longer readable) are deleted, and the last-sync time is set, in
// one transaction. When the index cannot be listed it falls back to reindex_all. Same failures
// as reindex_all.
// On success it gives the rows list_sessions would give right after, in its order, so the
// caller need not list again; none when it did not list (no sessions directory, or the
// fallback to reindex_all).
error::Result<std::optional<std::vector<SessionIndexRow>>> reindex_changed(const SessionIndex& index);

// The listing after `changed` was upserted and the rows of `removed` deleted, worked out from
// `listed` (a listing before the change) when the positions of the changed rows follow from
// their times alone; none when a changed or removed row shares its time with another row, where
// only the database knows the order.
std::optional<std::vector<SessionIndexRow>> relisted_rows(std::vector<SessionIndexRow> listed,
                                                          const std::vector<SessionIndexRow>& changed,
                                                          const std::vector<std::string>& removed);

// Candidate session files below `sessions_dir`: regular files (or links to them) named
// *.jsonl or *.sqlite (case-sensitive), except names starting with "session-index.".
// Linked directories are not entered; unreadable directories are skipped.
std::vector<std::filesystem::path> collect_session_files(const std::filesystem::path& sessions_dir);

// The rows of `files` that could be summarised, in the given order. The files are
// read on `workers` threads (the caller's included; 0: one per processor, at most 4),
// taking the next few files in turn; the rows do not depend on the count.
std::vector<SessionIndexRow> summarize_files(const std::vector<std::filesystem::path>& files,
                                             std::size_t workers = 0);

// As summarize_files, but a file whose stats (session_file_stats) equal those of its row in
// `known` keeps that row unread. Each result says whether it was read.
struct RefreshedRow {
    SessionIndexRow row;
    bool read = false;
};
std::vector<RefreshedRow> refresh_files(const std::vector<std::filesystem::path>& files,
                                        const std::unordered_map<std::string, const SessionIndexRow*>& known,
                                        std::size_t workers = 0);

}  // namespace session_index
