// The Automations tab: the control workbench header with its section navigation, and the body
// of the selected section laid out from its pieces.

#include <fmt/format.h>

#include "desktop/app/workbench_system.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace automations_tab_view {

using M = DesktopMessage;

// The four views point at string literals, which live for the whole program, so a SectionText can
// be returned by value and copied freely. A text built at run time would need storage that
// outlives the struct.
struct SectionText {
    std::string_view label_en, label_zh, description_en, description_zh;
};

// Both languages are returned together and the caller picks one through app.localized, so this
// lookup needs no app state. The section buttons and the workbench header read the same entry,
// which keeps a button's description and the header line identical.
SectionText section_text(ControlSection section) {
    switch (section) {
        case ControlSection::Overview:
            return {"Overview", "总览",
                    "See staffing, route governance, escalations, and learning from one management desk.",
                    "从编组、路由、升级项和学习闭环上快速判断整个 agent 管理面是否健康。"};
        case ControlSection::Systems:
            return {"Systems", "系统", "Review the selected work system, role topology, permissions, and memory posture.",
                    "查看当前工作系统、角色编排、权限和记忆策略。"};
        case ControlSection::Vault:
            return {"Vault", "Vault", "Treat system state as recoverable, comparable, and branchable product value.",
                    "把系统沉淀为可恢复、可比较、可分支的快照资产。"};
        case ControlSection::Artifacts:
            return {"Artifacts", "证据", "Browse durable result pages instead of relying on transient thread output.",
                    "浏览 durable artifact，而不只是临时会话输出。"};
        case ControlSection::Memory:
            return {"Memory", "记忆", "Inspect partitioned system memory so retained context is explicit.",
                    "按分区审视系统记忆，确认上下文真正被积累下来。"};
        case ControlSection::Automations:
            return {"Automations", "自动化", "Track repeatable jobs, enablement state, and operational follow-through.",
                    "集中查看自动化定义、运行状态和执行后效。"};
    }
    // Reached only by a value that no case names. The call goes one level deep, because the
    // Overview case returns at once; without that case it would recurse without end.
    return section_text(ControlSection::Overview);
}

// Two separate lookups feed this row, and each can come back null on its own. The shown system
// gives the badge and the name, while the workbench record gives the four counts, so a named
// system can stand beside "No V2 data".
Element status_row(const DesktopApp& app) {
    const SystemSummary* system = shown_system(app);
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    // The null test has to come first, since the second condition reads is_active through the
    // pointer. A listed but inactive system reads "Selected system".
    Element state = !system           ? Element(warning_badge<M>(app.localized("System missing", "系统缺失")))
                    : system->is_active ? Element(success_badge<M>(app.localized("Active system", "当前系统")))
                                        : Element(pill<M>(app.localized("Selected system", "已选系统")));
    // Both totals stay 0 without a record, so their pills read zero instead of disappearing.
    std::size_t memory = 0, automations = 0;
    if (record) {
        // Entries are counted, not partitions: two partitions holding 3 and 2 entries give 5.
        for (const WorkbenchMemoryPartition& partition : record->memory_partitions) memory += partition.entries.size();
        // Adding the enabled flag counts only the automations that are switched on, so four
        // automations with one disabled show as 3.
        for (const workspace::Automation& automation : record->automations) automations += automation.enabled;
    }
    // Without a record the snapshot pill changes its wording, while the artifact, memory and
    // automation pills show 0.
    return ui::row<M>(pill<M>(app.localized("Control workbench", "控制台工作台")), std::move(state),
                      pill_owned<M>(system ? system->name : app.localized("No system selected", "当前没有系统")),
                      pill_owned<M>(record ? filled(app, "{} snapshots", "{} 个快照", record->vault_snapshots.size())
                                           : app.localized("No V2 data", "暂无 V2 数据")),
                      pill_owned<M>(filled(app, "{} artifacts", "{} 份证据", record ? record->artifacts.size() : 0)),
                      pill_owned<M>(filled(app, "{} memory", "{} 条记忆", memory)),
                      pill_owned<M>(filled(app, "{} automations", "{} 个自动化", automations)))
        .spacing(8);
}

// The button holds no state of its own. Pressing it emits SelectControlSection, and the highlight
// comes from comparing app.control_section with this button's section on each build of the view.
Element section_button(const DesktopApp& app, ControlSection section) {
    const SectionText text = section_text(section);
    const std::uint8_t kind = app.control_section == section ? 3 : 1;
    return ui::button<M>(ui::column<M>(kit_text(app.localized(text.label_en, text.label_zh), 12, 1.3f, primary_text_color()),
                                       kit_text(app.localized(text.description_en, text.description_zh), 10, 1.3f,
                                                muted_text_color()))
                             .spacing(3)
                             .width(ui::Fill))
        .style(ui::ButtonStyle{kind})
        .padding({8, 10})
        .width(ui::FillPortion(1))
        .on_press(SelectControlSection{section});
}

// The portions are relative weights, not pixels: 6 and 5 give the left column 6/11 of the shared
// width and the right one 5/11. Both vectors are taken by value and moved into the row, so callers
// pass temporaries.
Element columns(std::uint16_t left_portion, std::vector<Element> left, std::uint16_t right_portion,
                std::vector<Element> right) {
    return ui::row<M>(ui::column<M>(std::move(left)).spacing(12).width(ui::FillPortion(left_portion)),
                      ui::column<M>(std::move(right)).spacing(12).width(ui::FillPortion(right_portion)))
        .spacing(12);
}

// Collects the cards of one column. The elements are forwarded in one by one because a braced
// vector initialiser would copy each of them. The comma fold runs left to right, so the cards
// stack in the order of the arguments.
template <class... E>
std::vector<Element> pieces(E&&... elements) {
    std::vector<Element> out;
    (out.emplace_back(std::forward<E>(elements)), ...);
    return out;
}

// Builds the cards of the selected section and no others. Several cards serve more than one
// section, such as the vault posture in Systems and Vault, so a change to one of them shows in
// each place. The context goes to the cards whose signature asks for it.
Element section_body(const DesktopApp& app, const ViewContext& context) {
    switch (app.control_section) {
        case ControlSection::Overview:
            return columns(6, pieces(view_management_plane(app), view_review_board(app, context), view_posture_readiness(app),
                                     view_approval_inbox(app)),
                           5, pieces(view_control_plane_stack(app, context), view_task_board(app, context), view_worker_lanes(app),
                                     view_evidence_board(app)));
        case ControlSection::Systems:
            return columns(6, pieces(view_team_blueprint(app), view_vault_posture(app)), 5,
                           pieces(view_system_registry(app), view_memory_posture(app)));
        case ControlSection::Vault:
            return columns(6, pieces(view_vault_posture(app), view_vault_snapshots(app)), 5,
                           pieces(view_vault_branches(app), view_system_registry(app)));
        // The evidence board is built here and handed over as a finished element, so the library
        // view places it without building it.
        case ControlSection::Artifacts: return view_artifact_library(app, view_evidence_board(app));
        case ControlSection::Memory:
            // The partition list takes 4/11 of the width and leaves 7/11 to the tiers and the
            // detail of the chosen partition.
            return columns(4, pieces(view_memory_partitions(app)), 7, pieces(view_memory_tiers(app, context), view_memory_detail(app)));
        case ControlSection::Automations:
            return columns(6, pieces(view_posture_readiness(app), view_automation_library(app), view_approval_inbox(app)),
                           5, pieces(view_task_board(app, context), view_worker_lanes(app)));
    }
    // Reached only by a value that no case names; it gets the Artifacts layout.
    return view_artifact_library(app, view_evidence_board(app));
}

}  // namespace automations_tab_view

// Reads the vault, artifact, control state and settings paths through app.snapshot, which must be
// set before this is called. The local context is the snapshot's DesktopContext, not the
// ViewContext that the tab passes around.
Element view_control_workbench_header(const DesktopApp& app) {
    using namespace automations_tab_view;
    const DesktopContext& context = app.snapshot->context;
    const SectionText selected = section_text(app.control_section);
    std::vector<Element> navigation;
    // Buttons follow the order of kAllControlSections, so a new section needs an entry there as
    // well as a case in section_text and section_body.
    for (ControlSection section : kAllControlSections) navigation.push_back(section_button(app, section));
    return section_card<M>(
        app.localized("Control workbench", "控制台工作台"),
        app.localized("Systems / Vault / Artifacts / Memory / Automations", "系统 / Vault / 证据 / 记忆 / 自动化"),
        ui::column<M>(status_row(app),
                      kit_text(app.localized(selected.description_en, selected.description_zh), 12, 1.3f, muted_text_color()),
                      ui::row<M>(std::move(navigation)).spacing(8),
                      ui::row<M>(action_button<M>(app.localized("Open vault", "打开 Vault")).on_press(OpenPath{context.vault_root_path}),
                                 action_button<M>(app.localized("Open artifacts", "打开证据")).on_press(OpenPath{context.artifact_library_path}),
                                 action_button<M>(app.localized("Open control state", "打开控制台状态"))
                                     .on_press(OpenPath{context.control_plane_state_path}),
                                 action_button<M>(app.localized("Project settings", "项目设置"))
                                     .on_press(OpenPath{context.project_settings_path}))
                          .spacing(10))
            .spacing(12));
}

// The header stays above every section, so the navigation remains in reach whichever body is shown
// below it.
Element view_automations_tab(const DesktopApp& app, const ViewContext& context) {
    return ui::column<DesktopMessage>(view_control_workbench_header(app), automations_tab_view::section_body(app, context))
        .spacing(12);
}

}  // namespace desktop::views
