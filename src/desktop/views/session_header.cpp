/*
 * Builds the card above a conversation and the labels that name its lane and model route.
 * view_session_header looks for the selected row: if there is one, the card shows its details and
 * commands, otherwise it shows the setup card with routing and starter agent choices. Everything
 * is read from the app's snapshot and drafts, and the buttons and inputs only send messages. The
 * public label functions prefer readable names and fall back to a fixed text when the data is
 * absent.
 */
#include "desktop/views/session_header.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// A command of the card: UI font at the default size, line height 1.3, padding 5.
ui::Button<M> card_button(std::string_view label, std::uint8_t kind) {
    return ui::button<M>(ui::text(std::string(label)).line_height(1.3f)).style(ui::ButtonStyle{kind}).padding(5);
}

// Dereferences the optional without testing it, so the route must be present; both callers check
// first and supply their own fallback text.
std::string route_text(const std::optional<PromptRoute>& route) {
    return fmt::format("{} / {}", route->provider, route->model);
}

Element card(ui::Column<M> body) {
    return ui::container<M>(std::move(body).spacing(8)).style(ui::SidebarCardStyle{}).padding({12, 14});
}

Element session_card(const DesktopApp& app, const SessionRow& row) {
    const auto route = credential_route(app);
    const std::string runtime = route ? route_text(route) : app.localized("Not recorded", "未记录");
    // The preview can be null, in which case the parent stays empty and the Source field shows its
    // fixed text, just as for a preview without a parent session.
    const SessionConversationPreview* preview = app.selected_preview();
    const std::optional<std::string> parent = preview ? preview->parent_session : std::nullopt;
    // While a session command is running, Save Title and New Branch change their label and get no
    // on_press, so neither can send a second command. The other buttons stay active.
    const bool busy = app.session_command_in_flight;

    auto save = busy ? card_button(app.localized("Saving...", "保存中..."), 0)
                     : card_button(app.localized("Save Title", "保存标题"), 0).on_press(SaveSessionName{});
    auto branch = busy ? card_button(app.localized("Working...", "处理中..."), 1)
                       : card_button(app.localized("New Branch", "新分支"), 1).on_press(CreateFreshSession{});
    // Only the displayed paths are shortened, to 60 characters; the Open Folder and Reveal File
    // buttons send the full row.cwd and row.path.
    return card(ui::column<M>(
        title_row_owned<M>(app.localized("Details", "详情"), tail_chars(row.id)),
        detail_field_owned<M>(app.localized("Workspace", "工作区"), desktop::truncate_middle(row.cwd, 60)),
        detail_field_owned<M>(app.localized("File", "文件"), desktop::truncate_middle(row.path, 60)),
        detail_field_owned<M>(app.localized("Updated", "更新时间"), row.last_active_label),
        detail_field_owned<M>(app.localized("Runtime", "运行时"), runtime),
        detail_field<M>(app.localized("Source", "来源"), parent ? std::string_view(*parent) : "主线会话"),
        ui::text_input<M>(app.localized("Enter a new title for this session", "输入新的会话标题"),
                          app.drafts.session_name_draft)
            .on_input(on_text<UpdateSessionName>())
            .size(14)
            .line_height(1.3f)
            .style(ui::InputStyle{0})
            .padding(10),
        ui::row<M>(std::move(save), std::move(branch)).spacing(8),
        ui::row<M>(card_button(app.localized("Open Folder", "打开目录"), 0).on_press(OpenPath{row.cwd}),
                   card_button(app.localized("Reveal File", "定位文件"), 1).on_press(OpenPath{row.path}))
            .spacing(8),
        ui::row<M>(card_button(app.localized("New Thread", "新线程"), 1).on_press(ClearSelectedSession{}),
                   card_button(app.localized("Refresh", "刷新"), 1).on_press(RequestRefresh{}))
            .spacing(8)));
}

Element agent_buttons(const DesktopApp& app) {
    const auto& defaults = app.snapshot->context.defaults;
    // The starter goes through draft_or_saved, so the highlight can follow a choice that is still
    // a draft.
    const std::string_view starter = draft_or_saved(app.drafts.starter_agent_draft, defaults.starter_agent);
    std::vector<Element> buttons;
    for (const AgentChoice& choice : app.snapshot->context.agent_choices) {
        // The choice whose id equals the starter gets style 0 and the others style 1. If no id
        // matches, none stands out.
        const std::uint8_t kind = choice.id == starter ? 0 : 1;
        buttons.push_back(
            ui::button<M>(kit_text(choice.display_name, 12, 1.3f, primary_text_color()))
                .style(ui::ButtonStyle{kind})
                .padding({8, 12})
                .on_press(PersistStarterAgent{choice.id}));
    }
    return ui::row<M>(std::move(buttons)).spacing(8);
}

Element setup_card(const DesktopApp& app) {
    // Uses effective_route, where the session card uses credential_route. The inner routing tile
    // takes its Runtime text from main_route_label instead, so the two Runtime fields are computed
    // separately.
    const auto route = effective_route(app);
    const std::string runtime = route ? route_text(route) : app.localized("Not configured", "未配置");
    Element routing =
        ui::container<M>(ui::column<M>(title_row<M>(app.localized("Agent routing", "角色路由"),
                                                    app.localized("Default profile", "默认角色")),
                                       detail_field_owned<M>(app.localized("Profile", "角色"), current_lane_label(app)),
                                       detail_field_owned<M>(app.localized("Runtime", "模型"), main_route_label(app)),
                                       agent_buttons(app))
                             .spacing(8))
            .style(ui::InsetTileStyle{})
            .padding(10);
    return card(ui::column<M>(
        title_row<M>(app.localized("Setup", "准备"), app.localized("Context", "上下文")),
        detail_field_owned<M>(app.localized("Profile", "当前角色"), current_lane_label(app)),
        detail_field_owned<M>(app.localized("Runtime", "运行时"), runtime), std::move(routing),
        ui::row<M>(card_button(app.localized("Library", "会话库"), 2).on_press(SelectTab{Tab::Sessions}),
                   card_button(app.localized("Settings", "设置"), 2).on_press(SelectTab{Tab::Settings}),
                   card_button(app.localized("Refresh", "刷新"), 2).on_press(RequestRefresh{}))
            .spacing(8)));
}

}  // namespace

// The selected row is looked up on each call, so the setup card returns as soon as no row is
// found.
Element view_session_header(const DesktopApp& app) {
    if (const SessionRow* row = selected_session_row(app)) return session_card(app, *row);
    return setup_card(app);
}

std::string current_lane_label(const DesktopApp& app) {
    if (const AgentProfileSummary* profile = selected_agent_choice(app)) return profile->display_name;
    return app.localized("Main", "主角色");
}

// There are three outcomes: no profile id gives "Legacy session", an id found among the profiles
// gives the agent's name, and an id that is no longer listed stays visible, so "qa" without a
// profile reads "Legacy · qa".
std::string session_lane_label(const DesktopApp& app, const SessionRow& row) {
    if (!row.agent_profile_id) return app.localized("Legacy session", "遗留会话");
    const auto& profiles = app.snapshot->context.agent_profiles;
    if (std::ranges::find(profiles, *row.agent_profile_id, &AgentProfileSummary::id) != profiles.end()) {
        return session_agent_name(app, row);
    }
    return fmt::format("{} · {}", app.localized("Legacy", "遗留"), *row.agent_profile_id);
}

// Provider and model are resolved separately, so one may come from a draft and the other from the
// saved defaults. Both must be non-empty: a provider without a model reads "Not configured" rather
// than half a route.
std::string default_route_label(const DesktopApp& app) {
    const auto& defaults = app.snapshot->context.defaults;
    const std::string_view provider = draft_or_saved(app.drafts.provider_draft, defaults.default_provider);
    const std::string_view model = draft_or_saved(app.drafts.model_draft, defaults.default_model);
    if (provider.empty() || model.empty()) return app.localized("Not configured", "未配置");
    return fmt::format("{} / {}", provider, model);
}

}  // namespace desktop::views
