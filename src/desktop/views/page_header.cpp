/*
 * Builds the band above a page: page_header asks the helpers for an eyebrow, a title, a
 * description and an open-path button, then joins them into one element. Each of those texts is
 * chosen by its own switch on app.selected_tab, so a new or changed tab has to be handled in all
 * of them. The open button is split in two: header_action gives its label and header_path gives
 * its target, and the pair must agree. Nothing here changes state, since the buttons only carry
 * messages. The header reads app.snapshot directly, so a snapshot must exist before it is built.
 */
#include "desktop/views/page_header.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop/common/relative_time.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/session_filter.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// Both members are views, which works because header_action fills them from string literals. A
// string built at run time would be gone by the time page_header reads the view.
struct HeaderAction {
    std::string_view eyebrow;
    std::string_view label;
};

HeaderAction header_action(Tab tab) {
    switch (tab) {
        case Tab::Sessions: return {"Explorer", "Open Sessions Folder"};
        case Tab::Agents: return {"Profiles", "Open Global Settings"};
        case Tab::Channels: return {"Integrations", "Open Project Settings"};
        case Tab::Skills: return {"Skills", "Open Project Skills"};
        case Tab::Automations: return {"Runs", "Open Control State"};
        case Tab::Security: return {"Security", "Open Permission Store"};
        // Settings and Chat leave the switch and share the return below it. With no default case,
        // a compiler that checks enum switches can report a newly added tab.
        case Tab::Settings:
        case Tab::Chat: break;
    }
    return {"Preferences", "Open Global Settings"};
}

// Must stay in step with header_action. For example, Security is labelled "Open Permission Store"
// and yields permissions_path, while Agents drops to the last return, global_settings_path, which
// matches "Open Global Settings".
std::string header_path(const DesktopApp& app) {
    const DesktopContext& c = app.snapshot->context;
    switch (app.selected_tab) {
        case Tab::Sessions: return c.sessions_dir;
        case Tab::Channels: return c.project_settings_path;
        case Tab::Skills: return c.project_skills_root;
        case Tab::Automations: return c.control_plane_state_path;
        case Tab::Security: return c.security.permissions_path;
        case Tab::Agents:
        case Tab::Settings:
        case Tab::Chat: break;
    }
    return c.global_settings_path;
}

// The return after the switch repeats the Overview text, so a value outside the enumerators still
// gives a readable title.
std::string control_section_label(const DesktopApp& app) {
    switch (app.control_section) {
        case ControlSection::Overview: return app.localized("Overview", "总览");
        case ControlSection::Systems: return app.localized("Systems", "系统");
        case ControlSection::Vault: return "Vault";
        case ControlSection::Artifacts: return app.localized("Artifacts", "证据");
        case ControlSection::Memory: return app.localized("Memory", "记忆");
        case ControlSection::Automations: return app.localized("Automations", "自动化");
    }
    return app.localized("Overview", "总览");
}

// Returns the first item whose id equals the given one, or null when there is none. The pointer
// refers into the vector itself, so it holds only while that vector lives and isn't changed; don't
// pass a temporary.
template <class T>
const T* find_by_id(const std::vector<T>& items, std::string_view id) {
    auto it = std::ranges::find(items, id, &T::id);
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

std::size_t filtered_session_count(const DesktopApp& app) { return filtered_sessions(app).size(); }

// The Agents and Channels titles name the item selected in the drafts, Skills and Sessions show a
// count, and Automations follows its open section. With 12 filtered sessions the title is "12
// sessions", or "12 条会话" in Chinese.
std::string page_title(const DesktopApp& app) {
    const DesktopContext& c = app.snapshot->context;
    switch (app.selected_tab) {
        case Tab::Sessions: {
            const std::size_t count = filtered_session_count(app);
            return app.is_chinese() ? fmt::format("{} 条会话", count) : fmt::format("{} sessions", count);
        }
        case Tab::Agents:
            // The id comes from the drafts but the name from the snapshot, so an id the snapshot
            // doesn't hold falls back to the general title.
            if (const auto* profile = find_by_id(c.agent_profiles, app.drafts.agent_profile_id)) return profile->display_name;
            return app.localized("Agent profiles", "角色配置");
        case Tab::Channels:
            if (const auto* binding = find_by_id(c.channel_bindings, app.drafts.channel_binding_id)) return binding->name;
            return app.localized("Channel bindings", "渠道绑定");
        case Tab::Skills:
            return app.is_chinese() ? fmt::format("{} 个技能已加载", c.discovered_skills.size())
                                    : fmt::format("{} skills loaded", c.discovered_skills.size());
        case Tab::Automations: return control_section_label(app);
        case Tab::Security: return fmt::format("{} · {}", app.localized("Profile", "策略"), app.drafts.security_profile);
        case Tab::Settings:
        case Tab::Chat: break;
    }
    return main_route_label(app);
}

std::string page_description(const DesktopApp& app) {
    switch (app.selected_tab) {
        case Tab::Sessions:
            // A blank filter counts as no search and keeps the general description; otherwise the
            // text is echoed just as it stands in the draft.
            if (!desktop::is_blank(app.drafts.session_filter)) {
                return fmt::format("{}{}", app.localized("Searching: ", "搜索中: "), app.drafts.session_filter);
            }
            return app.localized("Search, resume, and organize saved work.", "搜索、恢复并整理已保存的工作。");
        case Tab::Agents:
            return app.localized("Staff lanes, govern routes, and manage the fleet.", "为分工编组、治理路由，并管理整支舰队。");
        case Tab::Channels: return app.localized("External accounts and route readiness.", "外部账号与路由就绪度。");
        case Tab::Skills:
            return app.localized("Convert memory and evidence into reusable skills.", "把记忆和证据整理成可复用技能。");
        case Tab::Automations:
            return app.localized("Management plane for tasks, workers, escalations, evidence, and memory.",
                                 "面向任务、Worker、升级项、证据和记忆的管理平面。");
        case Tab::Security:
            return app.localized("Permissions, gateway posture, and runtime bridge.", "权限、网关姿态与运行时桥接。");
        case Tab::Settings:
        case Tab::Chat: break;
    }
    return app.localized("Desktop defaults, connection checks, and operator utilities.", "桌面默认值、连接检查和运维工具。");
}

Element page_header(const DesktopApp& app, const ViewContext& context) {
    const HeaderAction action = header_action(app.selected_tab);
    // The heading fills the free width, which pushes the actions to the right edge.
    Element heading =
        ui::column<M>(ui::row<M>(pill<M>(action.eyebrow),
                                 pill_owned<M>(format_relative_time(app.snapshot->collected_at_ms, context.now_ms)))
                          .spacing(6),
                      kit_text(page_title(app), 24, 1.3f, primary_text_color()),
                      kit_text(page_description(app), 11, 1.3f, muted_text_color()))
            .spacing(5)
            .width(ui::Fill);
    // The path is worked out when the header is built, not when the button is pressed, so OpenPath
    // carries the value from the snapshot in use at that moment.
    Element actions = ui::row<M>(pill_button<M>(app.localized("Settings", "设置")).on_press(SelectTab{Tab::Settings}),
                                 refresh_button(app),
                                 action_button<M>(action.label).on_press(OpenPath{header_path(app)}))
                          .spacing(8)
                          .align_y(ui::Alignment::Center);
    return ui::container<M>(ui::row<M>(std::move(heading), std::move(actions)).spacing(16).align_y(ui::Alignment::Center))
        .style(ui::FrameStyle{})
        .padding({20, 28, 10, 28});
}

}  // namespace desktop::views
