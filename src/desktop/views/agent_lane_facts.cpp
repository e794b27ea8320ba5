// What the agent panels read of the sessions and the starter for one lane, and the buttons
// of a lane card.

#include <algorithm>

#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/agent_panels.hpp"
#include "desktop/views/kit.hpp"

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

Element lane_card_buttons(const DesktopApp& app, const std::string& lane_id, const std::string& open_label, bool open,
                          bool starter, const std::string& set_starter_label) {
    using M = DesktopMessage;
    Element open_button = open ? Element(primary_button<M>(open_label).on_press(SelectAgentProfile{lane_id}))
                               : Element(action_button<M>(open_label).on_press(SelectAgentProfile{lane_id}));
    return ui::row<M>(std::move(open_button),
                      pill_button<M>(starter ? app.localized("Starter", "默认") : set_starter_label)
                          .on_press(PersistStarterAgent{lane_id}))
        .spacing(8);
}

}  // namespace desktop::views
