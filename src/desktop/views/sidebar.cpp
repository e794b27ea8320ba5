// The sidebar's content: on Chat the quick-actions card over the session library, on
// Automations the system registry.

#include <fmt/format.h>

#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/delivery.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/session_header.hpp"
#include "desktop/views/session_library.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// Tells whether a credential is stored for the provider in use. The selected session's route takes
// precedence, and effective_route is asked only when there is none. Without any route the badge
// says the key is missing, and the test on route keeps the provider from being read in that case.
Element key_badge(const DesktopApp& app) {
    auto route = selected_session_route(app);
    if (!route) route = effective_route(app);
    const bool ready = route && app.credentials->has_credential(route->provider);
    if (ready) return success_badge<M>(app.localized("Ready", "已就绪"));
    return warning_badge<M>(app.localized("Key missing", "缺少密钥"));
}

// Card with the delivery state, the lane, route, key and queue pills, and three shortcuts. New
// Thread creates nothing itself: it sends the message that clears the selected session. The other
// two buttons switch tabs.
Element quick_actions(const DesktopApp& app) {
    const std::size_t queued = count_pending_prompts(app.prompt_queue, app);
    const std::string queue_text =
        app.is_chinese() ? fmt::format("{} 条排队", queued) : fmt::format("{} queued", queued);
    return ui::container<M>(
               ui::column<M>(title_row_owned<M>(app.localized("Quick actions", "快捷操作"),
                                                delivery_state_label(app)),
                             ui::row<M>(pill_owned<M>(current_lane_label(app)), pill_owned<M>(main_route_label(app)),
                                        key_badge(app), pill<M>(queue_text))
                                 .spacing(8),
                             ui::row<M>(primary_button<M>(app.localized("New Thread", "新线程")).on_press(ClearSelectedSession{}),
                                        action_button<M>(app.localized("Library", "会话库")).on_press(SelectTab{Tab::Sessions}),
                                        action_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}))
                                 .spacing(8))
                   .spacing(8))
        .style(ui::SidebarCardStyle{})
        .padding({12, 14});
}

}  // namespace

// Picks the content by the selected tab; a tab without a case gets an empty column. On Chat only
// the library is lazy. The quick actions are built on every call, because they read the prompt
// queue and the credentials, which the library's key does not cover.
Element view_sidebar(const DesktopApp& app, const ViewContext& context) {
    switch (app.selected_tab) {
        case Tab::Chat: return ui::column<M>(quick_actions(app), lazy_session_library(app)).spacing(10);
        case Tab::Channels: return ui::column<M>(view_channel_board(app, context)).spacing(10);
        case Tab::Automations: return ui::column<M>(view_system_registry(app, context)).spacing(10);
        default: return ui::column<M>();
    }
}

}  // namespace desktop::views
