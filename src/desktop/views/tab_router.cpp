/*
 * Chooses the page for the selected tab and builds it. Most tabs go straight to one view function,
 * while channels and security are put together here from several sections in two columns. The same
 * app and context are handed down to every section, and nothing is kept between calls.
 */
#include "desktop/views/pages.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// `element` taking `portion` shares of its row's free width.
Element share(std::uint16_t portion, Element element) {
    return ui::container<M>(std::move(element)).width(ui::FillPortion(portion));
}

Element channels_page(const DesktopApp& app, const ViewContext& context) {
    Element right = ui::column<M>(view_channels_tab(app, context), view_route_inspector(app, context),
                                  view_binding_editor(app, context))
                        .spacing(12);
    // Board and detail column share the free width 4 to 7, so the board gets 4 of 11 parts.
    return ui::row<M>(share(4, view_channel_board(app, context)), share(7, std::move(right))).spacing(12);
}

Element security_page(const DesktopApp& app, const ViewContext& context) {
    Element left = ui::column<M>(view_security_policy(app, context), view_local_bridge_section(app, context),
                                 view_gateway_access_section(app, context))
                       .spacing(12);
    Element right = ui::column<M>(view_security_command_center(app, context), view_machine_overview(app, context),
                                  view_capability_decisions(app, context))
                        .spacing(12);
    // The mirror of the channels page: here the wide column is on the left.
    return ui::row<M>(share(7, std::move(left)), share(4, std::move(right))).spacing(12);
}

}  // namespace

// The switch has no default, which lets a compiler with that warning enabled point out a newly
// added tab that isn't handled.
Element view_tab_content(const DesktopApp& app, const ViewContext& context) {
    switch (app.selected_tab) {
        case Tab::Chat: return view_chat_page(app, context);
        case Tab::Sessions: return view_sessions_page(app, context);
        case Tab::Agents: return view_agents_tab(app, context);
        case Tab::Channels: return channels_page(app, context);
        case Tab::Skills: return view_skills_tab(app, context);
        case Tab::Automations: return view_automations_tab(app, context);
        case Tab::Security: return security_page(app, context);
        case Tab::Settings: return view_settings_tab(app, context);
    }
    // A tab value outside the list falls back to the chat page, so there is always content to
    // show.
    return view_chat_page(app, context);
}

}  // namespace desktop::views
