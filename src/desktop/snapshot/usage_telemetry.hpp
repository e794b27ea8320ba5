#pragma once

// Token, tool and cost totals read from the most recent session files.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

#include "desktop/model/snapshot.hpp"
#include "session/session.hpp"
#include "session_index/session_index.hpp"

namespace desktop {

// Sessions read per load: the first index rows.
inline constexpr std::size_t kTelemetrySessions = 24;

// The content counters of one session (its sampled and skipped counts stay 0).
using UsageTally = UsageTelemetry;

// Counts one message into `tally`: an assistant message adds itself, its tool-call
// blocks, its four token counts and its total cost; a tool result adds itself; every
// other role adds nothing. Integer sums saturate.
void count_message(UsageTally& tally, const session::SessionMessage& message);

// Adds the counters of `tally` into `totals` (saturating).
void add_tally(UsageTelemetry& totals, const UsageTally& tally);

// A JSONL session streamed line by line: the first line is passed over, blank lines
// too, every message entry on every branch counts. Nothing when the file cannot be
// opened, a line cannot be read or is not valid UTF-8, or a line is not an entry: the
// session is then skipped as a whole.
std::optional<UsageTally> tally_jsonl_session(const std::filesystem::path& path);

// An opened session: the messages on the path from the root to its leaf (walked through
// the parent links with cycle and bounds guards unless the entries form one chain),
// only those from a compaction's first kept entry on (after the last compaction when
// that entry is not on the path). A session without a leaf counts nothing.
UsageTally tally_opened_session(const session::Session& session);

// A SQLite or store v2 session opened for preview; nothing when it cannot be opened.
std::optional<UsageTally> tally_stored_session(const std::filesystem::path& path);

// The telemetry over the first kTelemetrySessions rows: rows whose path ends in
// ".jsonl" are streamed, the others opened; each is counted or skipped.
UsageTelemetry collect_usage_telemetry(std::span<const session_index::SessionIndexRow> rows);

}  // namespace desktop
