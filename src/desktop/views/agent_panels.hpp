#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The panels of the Agents tab: the agent board, the lane portfolio and the route editor, and
// the session facts of a lane they share with the tab.

namespace desktop::views {

// Every agent profile as a card that opens it or makes it the starter.
Element view_agent_board(const DesktopApp& app);
// The lanes at a glance: counts, health and up to six lane cards.
Element view_lane_portfolio(const DesktopApp& app);
// The editor of the lane open in the drafts: identity, route mode, override and packs.
Element view_route_editor(const DesktopApp& app);

// The session rows whose agent profile id equals `lane_id` exactly.
std::size_t lane_session_count(const DesktopApp& app, std::string_view lane_id);
// The title of the first such row, else "No live thread yet" / "还没有活跃线程".
std::string lane_latest_work(const DesktopApp& app, std::string_view lane_id);
// The starter draft trimmed when not blank, else the saved starter trimmed; may be empty.
std::string starter_lane_id(const DesktopApp& app);

// A lane card's buttons: `open_label` (accented while the lane is open) sending
// SelectAgentProfile, then "Starter" or `set_starter_label` sending PersistStarterAgent.
Element lane_card_buttons(const DesktopApp& app, const std::string& lane_id, const std::string& open_label, bool open,
                          bool starter, const std::string& set_starter_label);

}  // namespace desktop::views
