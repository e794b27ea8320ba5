// What a reload does with the drafts.

#include <algorithm>
#include <utility>

#include <boost/pfr.hpp>

#include "desktop/app/refresh_update.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

// Walks the fields by index, so a field added to DesktopDrafts is covered without a change here,
// provided it can be compared and assigned. With "a" from the previous snapshot and "c" from the
// new one, a draft still at "a" becomes "c", while one edited to "b" stays "b".
template <std::size_t... I>
void keep_user_changes(DesktopDrafts& result, const DesktopDrafts& current, const DesktopDrafts& before,
                       std::index_sequence<I...>) {
    // A field the user left as the previous snapshot gave it follows the new snapshot.
    ((boost::pfr::get<I>(result) = boost::pfr::get<I>(current) == boost::pfr::get<I>(before)
                                       ? boost::pfr::get<I>(result)
                                       : boost::pfr::get<I>(current)),
     ...);
}

}  // namespace

DesktopDrafts refreshed_drafts(const DesktopDrafts& current, const DesktopSnapshot& fresh) {
    const DesktopContext& context = fresh.context;
    DesktopDrafts drafts = DesktopDrafts::from_snapshot(fresh);
    DesktopApp::select_agent_profile(drafts, context.agent_profiles, current.agent_profile_id);
    DesktopApp::select_channel_binding(drafts, context.channel_bindings, current.channel_binding_id);
    drafts.selected_agent_lane = current.selected_agent_lane.empty() ? std::string(ALL_AGENTS_LANE)
                                                                     : current.selected_agent_lane;
    return drafts;
}

DesktopDrafts carried_drafts(const DesktopDrafts& current, const DesktopSnapshot& previous,
                             const DesktopSnapshot& fresh) {
    // Built with the current selections, so a kept profile or binding does not count as a user
    // change and follows `result`, where it lasts only while listed.
    const DesktopDrafts before = refreshed_drafts(current, previous);
    DesktopDrafts result = refreshed_drafts(current, fresh);
    keep_user_changes(result, current, before, std::make_index_sequence<boost::pfr::tuple_size_v<DesktopDrafts>>{});
    // An empty current lane differs from the filled-in one in `before`, so it was carried over as
    // a change.
    if (result.selected_agent_lane.empty()) result.selected_agent_lane = std::string(ALL_AGENTS_LANE);
    return result;
}

}  // namespace desktop
