/*
 * Turns index rows into the session parts of a snapshot. Totals and workspace groups need nothing
 * but the index, while display rows also open the session files for their headers. Previews are
 * loaded from finished display rows, so build_session_rows has to run before collect_previews.
 * Both of these spread their file reading over parallel_for and let a task write only to its own
 * slots of a vector sized beforehand, so the results need no lock and keep their order however the
 * tasks are scheduled.
 */
#include "desktop/snapshot/session_rows.hpp"

#include <algorithm>

#include "desktop/common/relative_time.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/snapshot/conversation_preview.hpp"
#include "desktop/snapshot/parallel_for.hpp"
#include "desktop/snapshot/saturating.hpp"
#include "platform/environment.hpp"
#include "session_access/preview.hpp"

namespace desktop {

SnapshotStats session_totals(std::span<const session_index::SessionIndexRow> rows) {
    SnapshotStats stats;
    stats.total_sessions = rows.size();
    for (const auto& row : rows) {
        stats.total_messages = saturating_add(stats.total_messages, row.message_count);
        stats.total_storage_bytes = saturating_add(stats.total_storage_bytes, row.size_bytes);
        // The empty optional is tested first, so the first row sets the time whatever its value,
        // even zero or negative. Without rows the time stays empty.
        if (!stats.last_activity_ms || row.last_modified_ms > *stats.last_activity_ms) {
            stats.last_activity_ms = row.last_modified_ms;
        }
    }
    return stats;
}

std::vector<WorkspaceAggregate> workspace_aggregates(std::span<const session_index::SessionIndexRow> rows) {
    std::vector<WorkspaceAggregate> out;
    // The keys are views of the cwd strings in `rows`, not of the copies in `out`, because those
    // copies can move when the vector grows.
    std::unordered_map<std::string_view, std::size_t> slot_of;
    for (const auto& row : rows) {
        // The offered slot is the next free index and is stored only for a new directory:
        // directories A, B, A get slots 0, 1, 0, so the third row adds to out[0].
        const auto [it, fresh] = slot_of.try_emplace(row.cwd, out.size());
        if (fresh) out.push_back(WorkspaceAggregate{row.cwd, 0, 0, row.last_modified_ms});
        auto& agg = out[it->second];
        agg.session_count = saturating_add(agg.session_count, 1);
        agg.total_messages = saturating_add(agg.total_messages, row.message_count);
        agg.last_active_ms = std::max(agg.last_active_ms, row.last_modified_ms);
    }
    // Sorting has to wait until all rows are merged, since it moves the aggregates away from the
    // slots recorded in slot_of.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.last_active_ms > b.last_active_ms; });
    return out;
}

std::string session_title(const session_index::SessionIndexRow& row) {
    if (row.name && !desktop::is_blank(*row.name)) return *row.name;
    return path_display_name(row.cwd, row.id);
}

SessionRow session_row(const session_index::SessionIndexRow& row, std::int64_t now_ms, const LocalTimeFormat& local_time) {
    SessionRow r;
    r.id = row.id;
    r.title = session_title(row);
    r.cwd = row.cwd;
    r.path = row.path;
    r.message_count = row.message_count;
    r.last_active_ms = row.last_modified_ms;
    // An unreadable header is no failure: the row is still returned with its index data, and just
    // these three fields stay unset.
    if (auto header = session_access::read_session_header(platform::path_from_utf8(row.path))) {
        r.agent_profile_id = std::move(header->agent_profile);
        r.provider = std::move(header->provider);
        r.model = std::move(header->model_id);
    }
    r.last_active_label = format_relative_time(row.last_modified_ms, now_ms, local_time);
    return r;
}

std::vector<SessionRow> build_session_rows(std::span<const session_index::SessionIndexRow> rows, std::int64_t now_ms,
                                           const LocalTimeFormat& local_time) {
    // Every row opens its own file for the header: the rows are built side by side in
    // blocks, each into its own slot, so the order stays the index order.
    constexpr std::size_t kBlock = 64;
    std::vector<SessionRow> out(rows.size());
    // Rounds up so that a partial block is not lost: 130 rows give 193 / 64 = 3 blocks, and no
    // rows give 63 / 64 = 0.
    const std::size_t blocks = (rows.size() + kBlock - 1) / kBlock;
    parallel_for(blocks, load_workers(), [&](std::size_t b) {
        // Clips the last block to the rows that exist: with 130 rows, block 2 covers 128 and 129
        // instead of running on to 191.
        const std::size_t end = std::min(rows.size(), (b + 1) * kBlock);
        for (std::size_t i = b * kBlock; i < end; ++i) out[i] = session_row(rows[i], now_ms, local_time);
    });
    return out;
}

std::unordered_map<std::string, SessionConversationPreview> collect_previews(std::span<const SessionRow> rows,
                                                                             std::int64_t now_ms,
                                                                             const LocalTimeFormat& local_time,
                                                                             std::span<const std::string> also) {
    // The minimum is required, because asking a span for more elements than it has is undefined.
    const auto first = rows.first(std::min(rows.size(), kPreviewSessions));
    std::vector<std::string> tried;
    tried.reserve(first.size() + also.size());
    for (const SessionRow& row : first) tried.push_back(row.path);
    for (const std::string& path : also) {
        // Only the extra paths are checked for duplicates, against the rows and the extras
        // accepted before them, by exact text.
        if (!path.empty() && std::ranges::find(tried, path) == tried.end()) tried.push_back(path);
    }
    std::vector<std::optional<SessionConversationPreview>> loaded(tried.size());
    parallel_for(tried.size(), load_workers(), [&](std::size_t i) {
        if (auto p = load_conversation_preview(platform::path_from_utf8(tried[i]), true, now_ms, local_time)) {
            loaded[i] = std::move(*p);
        }
    });
    // Stored in row order, so a path listed twice keeps its later preview.
    std::unordered_map<std::string, SessionConversationPreview> out;
    for (std::size_t i = 0; i < tried.size(); ++i) {
        if (loaded[i]) out.insert_or_assign(tried[i], std::move(*loaded[i]));
    }
    return out;
}

}  // namespace desktop
