#pragma once

#include <cstddef>
#include <filesystem>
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

// Candidate session files below `sessions_dir`: regular files (or links to them) named
// *.jsonl or *.sqlite (case-sensitive), except names starting with "session-index.".
// Linked directories are not entered; unreadable directories are skipped.
std::vector<std::filesystem::path> collect_session_files(const std::filesystem::path& sessions_dir);

// The rows of `files` that could be summarised, in the given order. The files are
// read on `workers` threads (the caller's included; 0: one per processor, at most 4),
// taking the next few files in turn; the rows do not depend on the count.
std::vector<SessionIndexRow> summarize_files(const std::vector<std::filesystem::path>& files,
                                             std::size_t workers = 0);

}  // namespace session_index
