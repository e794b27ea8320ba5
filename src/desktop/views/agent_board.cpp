// The agent board: one card per agent profile with its kind, route, sessions, mode and
// skills, and the buttons that open it in the editor or make it the starter.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/model/snapshot.hpp"
#include "desktop/views/agent_panels.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/lane_status.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace agent_board_view {

using M = DesktopMessage;

std::string kind_label(const DesktopApp& app, const AgentProfileSummary& profile) {
    if (profile.has_customizations) return app.localized("Customized", "已定制");
    if (profile.is_builtin) return app.localized("Shipped", "内置");
    return app.localized("Custom", "自定义");
}

std::string skills_line(const DesktopApp& app, const AgentProfileSummary& profile) {
    if (profile.skills.empty()) return app.localized("No extra skills attached yet.", "当前还没有附加技能。");
    return fmt::format("{} · {}", profile.skill_scope, fmt::join(profile.skills, ", "));
}

Element profile_card(const DesktopApp& app, const AgentProfileSummary& profile) {
    const bool starter = profile.id == app.drafts.starter_agent_draft;
    const bool open = profile.id == app.drafts.agent_profile_id;
    const ui::Color secondary = ui::palette().text_secondary;

    Element badge = open ? Element(success_badge<M>(app.localized("Open", "打开")))
                         : Element(ui::space(ui::Fixed(0), ui::Fixed(0)));
    Element title = ui::row<M>(kit_text(profile.display_name, 14, 1.3f, ui::palette().text_primary).width(ui::Fill),
                               pill_owned<M>(kind_label(app, profile)),
                               pill_owned<M>(starter ? app.localized("Starter", "默认") : app.localized("Available", "可用")),
                               std::move(badge))
                        .spacing(8)
                        .align_y(ui::Alignment::Center);
    const std::string sessions =
        filled(app, "{} sessions", "{} 个会话", lane_session_count(app, profile.id));
    Element meta = ui::row<M>(pill_owned<M>(lane_route_label(app, profile)), pill_owned<M>(sessions),
                              pill_owned<M>(fmt::format("{} · {}", app.localized("Mode", "模式"), profile.mode_label)))
                       .spacing(8);

    Element buttons = lane_card_buttons(app, profile.id, app.localized("Open", "打开"), open, starter,
                                        app.localized("Set Starter", "设为默认"));

    return ui::container<M>(ui::column<M>(std::move(title), kit_text(profile.description, 11, 1.3f, secondary),
                                          std::move(meta), kit_text(skills_line(app, profile), 10, 1.3f, secondary),
                                          std::move(buttons))
                                .spacing(6))
        .style(ui::StateCardStyle{std::uint8_t(open ? 1 : 0)})
        .padding({10, 12});
}

}  // namespace agent_board_view

Element view_agent_board(const DesktopApp& app) {
    using namespace agent_board_view;
    const std::vector<AgentProfileSummary>& profiles = app.snapshot->context.agent_profiles;
    if (profiles.empty()) {
        return page_intro<M>(app.localized("Profiles", "角色"),
                             app.localized("No agent profiles are available yet.", "当前没有可用的角色配置。"));
    }
    std::vector<Element> cards;
    cards.reserve(profiles.size());
    for (const AgentProfileSummary& profile : profiles) cards.push_back(profile_card(app, profile));
    return section_card<M>(app.localized("Agent board", "角色看板"), app.localized("Profiles", "角色"),
                           ui::column<M>(std::move(cards)).spacing(10));
}

}  // namespace desktop::views
