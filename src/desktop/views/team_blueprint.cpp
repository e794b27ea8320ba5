/*
 * Builds the card of one system for the control tab, from the app's snapshot alone.
 * view_team_blueprint asks shown_system which system to draw and shows a short intro when there is
 * none; otherwise card turns the summary into texts first and then stacks rows of badges, paired
 * fields, id pointers and buttons. The helpers only read their arguments, and a press on a button
 * goes out as a message rather than changing anything here. Empty descriptions, roles, ids and
 * routes get a worded placeholder.
 */
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"
#include "desktop/views/session_header.hpp"

namespace desktop::views {
namespace team_blueprint_view {

using M = DesktopMessage;

// The optional is tested before it is dereferenced, so an absent value and a blank one both count
// as no text.
bool has_text(const std::optional<std::string>& value) { return value && !desktop::is_blank(*value); }

std::string description_text(const DesktopApp& app, const SystemSummary& system) {
    // The system's own description wins even for a fallback system. Only a blank one leads to the
    // stock sentences, where the fallback wording is tried before the hint to add a description.
    if (!desktop::is_blank(system.description)) return system.description;
    if (system.is_fallback) {
        return app.localized("Fallback system synthesized from desktop defaults until a persisted profile is created.",
                             "当前系统由桌面默认值临时合成，等持久化 SystemProfile 创建后会替换。");
    }
    return app.localized("This system has no description yet. Add one in settings.json to clarify its operating intent.",
                         "这个系统还没有描述。可以在 settings.json 中补充其运行意图。");
}

std::string roles_text(const DesktopApp& app, const SystemSummary& system) {
    // Joining an empty list would give an empty string, so that case needs its own text. With
    // roles "Planner" and "Reviewer" the result is "Planner · Reviewer".
    if (system.top_roles.empty()) return app.localized("No role blueprint yet", "当前还没有角色蓝图");
    return fmt::format("{}", fmt::join(system.top_roles, " · "));
}

// The id shortened to 24 characters, else the placeholder.
std::string pointer_text(const std::optional<std::string>& id, std::string placeholder) {
    return id ? desktop::truncate_middle(*id, 24) : std::move(placeholder);
}

Element badges(const DesktopApp& app, const SystemSummary& system, bool active_runtime) {
    // Both arms are wrapped in Element because the conditional operator needs one common type for
    // the badge and the pill.
    Element focus = active_runtime ? Element(success_badge<M>(app.localized("Active runtime", "当前运行系统")))
                                   : Element(pill<M>(app.localized("Inspection focus", "当前查看")));
    return ui::row<M>(pill_owned<M>(system_status_label(app, system.status)), pill<M>(system.template_type),
                      std::move(focus),
                      pill<M>(system.is_fallback ? app.localized("Fallback runtime", "回退系统")
                                                 : app.localized("Persisted profile", "持久化系统")))
        .spacing(8);
}

Element pair(Element left, Element right) { return ui::row<M>(std::move(left), std::move(right)).spacing(10); }

Element buttons(const DesktopApp& app, bool active_runtime) {
    const DesktopContext& context = app.snapshot->context;
    // The second button depends on the card: the active system offers the control overview, while
    // another system offers a way back, sent as a selection message that carries the active
    // system's id.
    Element focus = active_runtime ? Element(action_button<M>(app.localized("Control overview", "控制台总览"))
                                                 .on_press(SelectControlSection{ControlSection::Overview}))
                                   : Element(action_button<M>(app.localized("Show active system", "查看当前运行系统"))
                                                 .on_press(SelectControlSystem{context.active_system_id}));
    return ui::row<M>(action_button<M>(app.localized("Open project settings", "打开项目设置"))
                          .on_press(OpenPath{context.project_settings_path}),
                      std::move(focus),
                      action_button<M>(app.localized("Open vault", "打开 Vault")).on_press(OpenPath{context.vault_root_path}),
                      action_button<M>(app.localized("Open artifacts", "打开证据"))
                          .on_press(OpenPath{context.artifact_library_path}))
        .spacing(10);
}

Element card(const DesktopApp& app, const SystemSummary& system) {
    // Activity is decided here by comparing ids with the context's active id. shown_system uses
    // the is_active flag of the summaries instead, so the snapshot has to keep the two in
    // agreement.
    const bool active_runtime = system.id == app.snapshot->context.active_system_id;
    // With default role "planner" and 3 routes the English text is "planner · 3 task mappings".
    // The role is optional and is dereferenced only after the test.
    const std::string routing =
        fmt::format("{} · {}", system.default_role ? *system.default_role : app.localized("No default role", "没有默认角色"),
                    filled(app, "{} task mappings", "{} 条任务映射", system.task_route_count));
    const std::string bindings = fmt::format("{} · {}", filled(app, "{} bindings", "{} 个接入", system.binding_count),
                                             filled(app, "{} automations", "{} 个自动化", system.automation_count));
    const std::string catalog = filled(app, "{} skills · {} prompts", "{} 个技能 · {} 条提示",
                                       system.skill_count, system.prompt_count);
    const std::string cultivation =
        filled(app, "{} artifacts · {} snapshots · {} branches", "{} 份证据 · {} 个快照 · {} 条分支",
               system.artifact_count, system.snapshot_count, system.branch_count);
    // The enabled count has to come before the total, since the placeholders are filled in order:
    // 2 enabled of 5 reads "2 / 5 buckets enabled".
    const std::string memory = filled(app, "{} / {} buckets enabled", "{} / {} 个记忆桶启用",
                                      system.enabled_memory_count, system.total_memory_count);
    const std::string source = system.is_fallback
                                   ? app.localized("Synthesized from desktop defaults + project state", "由桌面默认值和项目状态临时合成")
                                   : app.localized("Persisted in project settings systems[]", "持久化在项目设置的 systems[] 中");

    // The order of the pushes is the order from top to bottom. The elements are moved into the
    // column at the end, so `body` must not be used after that.
    std::vector<Element> body;
    body.push_back(badges(app, system, active_runtime));
    body.push_back(record_card::muted_paragraph(description_text(app, system), 12, 1.3f));
    body.push_back(pair(key_value_row<M>(app.localized("Selected system", "当前查看系统"),
                                         fmt::format("{} · {}", system.name, desktop::truncate_middle(system.id, 22))),
                        key_value_row<M>(app.localized("Runtime", "运行时"), system_route_label(app, system))));
    body.push_back(pair(key_value_row<M>(app.localized("Team blueprint", "团队蓝图"),
                                         fmt::format("{} roles · {}", system.role_count, roles_text(app, system))),
                        metric_tile<M>(app.localized("Memory strategy", "记忆策略"), memory)));
    body.push_back(pair(key_value_row<M>(app.localized("Routing", "路由"), routing),
                        key_value_row<M>(app.localized("Permissions", "权限策略"), system.permission_summary)));
    body.push_back(pair(metric_tile<M>(app.localized("Catalog", "目录能力"), catalog),
                        key_value_row<M>(app.localized("Registry source", "注册表来源"), source)));
    body.push_back(pair(metric_tile<M>(app.localized("Cultivation state", "养成状态"), cultivation),
                        key_value_row<M>(app.localized("Bindings / automations", "接入 / 自动化"), bindings)));
    // Each of these ids may be absent. A missing branch id is worded as the main branch, so it
    // reads as a normal state and not as a gap.
    body.push_back(
        ui::row<M>(detail_field_owned<M>(app.localized("Baseline", "基线快照"),
                                         pointer_text(system.baseline_snapshot_id, app.localized("Not snapshotted", "尚未快照"))),
                   detail_field_owned<M>(app.localized("Active snapshot", "当前快照"),
                                         pointer_text(system.active_snapshot_id, app.localized("No active snapshot", "没有当前快照"))),
                   detail_field_owned<M>(app.localized("Branch", "分支"),
                                         pointer_text(system.current_branch_id, app.localized("Main branch", "主分支"))))
            .spacing(10));
    body.push_back(buttons(app, active_runtime));
    return section_card<M>(app.localized("System cultivation", "系统养成"),
                           app.localized("System / Memory / Vault", "系统 / 记忆 / Vault"),
                           ui::column<M>(std::move(body)).spacing(12));
}

}  // namespace team_blueprint_view

// Picks the system to show in three steps: the selected id, then the first summary flagged active,
// then the first in the list. With systems a, b and c, a selection that matches none of them and b
// active, the result is b. Null comes back only for an empty list. The pointer leads into the
// snapshot's own vector, so use it while that snapshot is held and don't store it.
const SystemSummary* shown_system(const DesktopApp& app) {
    const std::vector<SystemSummary>& systems = app.snapshot->context.systems;
    for (const SystemSummary& system : systems) {
        if (system.id == app.selected_control_system) return &system;
    }
    // This needs a second pass: testing the flag in the first loop would let an active system
    // early in the list beat a selected one further down.
    for (const SystemSummary& system : systems) {
        if (system.is_active) return &system;
    }
    return systems.empty() ? nullptr : &systems.front();
}

// A route counts as the system's own only when provider and model both have text; a provider
// without a model falls through to the default wording. Both parts are trimmed, so " p " and "m "
// give "p / m".
std::string system_route_label(const DesktopApp& app, const SystemSummary& system) {
    if (team_blueprint_view::has_text(system.provider) && team_blueprint_view::has_text(system.model)) {
        return fmt::format("{} / {}", desktop::trim(*system.provider), desktop::trim(*system.model));
    }
    // A fallback system shows the actual default route, while a persisted one only says that it
    // follows the defaults.
    if (system.is_fallback) return default_route_label(app);
    return app.localized("Follows desktop defaults", "跟随桌面默认");
}

// The match is exact and case-sensitive. A status outside the three known words is returned
// unchanged, so "paused" appears as "paused" in either language.
std::string system_status_label(const DesktopApp& app, std::string_view status) {
    if (status == "active") return app.localized("Active", "活跃");
    if (status == "archived") return app.localized("Archived", "归档");
    if (status == "draft") return app.localized("Draft", "草稿");
    return std::string(status);
}

Element view_team_blueprint(const DesktopApp& app) {
    const SystemSummary* system = shown_system(app);
    // This check has to come before the card, which takes the system by reference and can't
    // express that there is none.
    if (system == nullptr) {
        return page_intro<DesktopMessage>(
            app.localized("System cultivation", "系统养成"),
            app.localized("No visible SystemProfile is indexed yet. The desktop is still operating like a session shell.",
                          "当前还没有可见的 SystemProfile。桌面仍然更像会话壳层，而不是系统工作台。"));
    }
    return team_blueprint_view::card(app, *system);
}

}  // namespace desktop::views
