// What the agent panels read of the sessions and the starter for one lane.

#include <algorithm>

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/agent_panels.hpp"

namespace desktop::views {
namespace agent_lane_facts {

bool belongs(const SessionRow& row, std::string_view lane_id) {
    return row.agent_profile_id && *row.agent_profile_id == lane_id;
}

}  // namespace agent_lane_facts

std::size_t lane_session_count(const DesktopApp& app, std::string_view lane_id) {
    return std::size_t(std::ranges::count_if(app.snapshot->sessions, [&](const SessionRow& row) {
        return agent_lane_facts::belongs(row, lane_id);
    }));
}

std::string lane_latest_work(const DesktopApp& app, std::string_view lane_id) {
    for (const SessionRow& row : app.snapshot->sessions) {
        if (agent_lane_facts::belongs(row, lane_id)) return row.title;
    }
    return app.localized("No live thread yet", "还没有活跃线程");
}

std::string starter_lane_id(const DesktopApp& app) {
    const std::string_view draft = desktop::trim(app.drafts.starter_agent_draft);
    if (!draft.empty()) return std::string(draft);
    return std::string(desktop::trim(app.snapshot->context.defaults.starter_agent));
}

}  // namespace desktop::views
