#pragma once

// The session sections of a snapshot built from the index rows: totals, workspace
// aggregates, one display row per session and the previews of the first rows.

#include <cstddef>
#include <cstdint>
#include <span>

#include "desktop/common/relative_time.hpp"
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/model/snapshot.hpp"
#include "session_index/session_index.hpp"

namespace desktop {

// Rows that get a conversation preview: the first ones.
inline constexpr std::size_t kPreviewSessions = 12;

// Count, message and byte totals and the latest modification over all rows (sums
// saturate); `usage` is left empty.
SnapshotStats session_totals(std::span<const session_index::SessionIndexRow> rows);

// One aggregate per distinct working directory (exact text), latest activity first
// (stable, so equal times keep the order of first appearance).
std::vector<WorkspaceAggregate> workspace_aggregates(std::span<const session_index::SessionIndexRow> rows);

// The title of a row: its stored name when that is not blank (kept as stored), else the
// last component of its working directory, else its id.
std::string session_title(const session_index::SessionIndexRow& row);

// The display row of one index row.
SessionRow session_row(const session_index::SessionIndexRow& row, std::int64_t now_ms,
                       const LocalTimeFormat& local_time = {});

// One row per index row, in order. Provider, model and agent profile come from the
// header line of JSONL session files (absent for other files and unreadable headers);
// the label is the relative time of the last modification against `now_ms`.
std::vector<SessionRow> build_session_rows(std::span<const session_index::SessionIndexRow> rows, std::int64_t now_ms,
                                           const LocalTimeFormat& local_time = {});

// The compact previews of the first kPreviewSessions rows, by path, and of each session in
// `also` that is not among those rows (listed further down or not at all); a session that
// cannot be previewed has none.
std::unordered_map<std::string, SessionConversationPreview> collect_previews(std::span<const SessionRow> rows,
                                                                             std::int64_t now_ms,
                                                                             const LocalTimeFormat& local_time = {},
                                                                             std::span<const std::string> also = {});

}  // namespace desktop
