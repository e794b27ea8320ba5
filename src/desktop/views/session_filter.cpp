/*
 * Decides which saved sessions are listed. A row must match the workspace and lane, then contain
 * the search text in at least one of five fields. next_lane_session tests rows one by one, while
 * filtered_sessions borrows the listing's kept rows and group_sessions_by_lane copies that vector
 * of pointers.
 */
#include "desktop/views/session_filter.hpp"

#include "desktop/common/text.hpp"
#include "desktop/common/case_fold.hpp"
#include "desktop/app/session_listing.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace {

bool passes_scope(const DesktopApp& app, const SessionRow& row, std::string_view workspace) {
    return (workspace.empty() || row.cwd == workspace) &&
           agent_lane_matches(app.snapshot->context.agent_profiles, row, app.drafts.selected_agent_lane);
}

bool matches_text(const DesktopApp& app, const SessionRow& row, std::string_view needle) {
    return contains_folded(row.title, needle) || contains_folded(row.cwd, needle) ||
           contains_folded(row.path, needle) || contains_folded(row.id, needle) ||
           contains_folded(session_agent_name(app, row), needle);
}

}  // namespace

// Advances the caller's cursor past the row it returns, so repeated calls continue the search; the
// pointer refers into the searched rows.
const SessionRow* next_lane_session(SessionSearch& search, const DesktopApp& app) {
    while (search.next != search.end) {
        const SessionRow& row = *search.next++;
        if (passes_scope(app, row, search.workspace) && matches_text(app, row, search.needle)) return &row;
    }
    return nullptr;
}

std::vector<const SessionRow*> group_sessions_by_lane(const DesktopApp& app) { return filtered_sessions(app); }

const std::vector<const SessionRow*>& filtered_sessions(const DesktopApp& app) { return session_listing(app).kept(app); }

}  // namespace desktop::views
