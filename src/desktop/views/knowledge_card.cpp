/*
 * Builds a card that sums up what the selected workbench system holds and gives buttons to reach
 * it. One helper adds up the system's artifacts and memory partitions; the view joins those totals
 * with paths, skills and bridge settings from the app snapshot. Drawing the card changes nothing:
 * each button carries a message, such as OpenPath or CopyText, filled with snapshot values at the
 * time of drawing. The view dereferences app.snapshot at once, so a snapshot must be loaded before
 * it is called.
 */
#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/bridge_labels.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/settings_cards.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace knowledge_card_view {

using M = DesktopMessage;

// The two memory figures come from different sources: memory counts the entries held, while frozen
// adds up the number each partition reports about itself. Nothing here forces frozen to stay at or
// below memory.
struct Counts {
    std::size_t artifacts = 0;
    std::size_t memory = 0;
    std::uint64_t frozen = 0;
};

// What the selected workbench system holds; zeros without one.
Counts workbench_counts(const DesktopApp& app) {
    Counts counts;
    const ControlWorkbenchSystem* system = select_workbench_system(app);
    // Without a selected system the default zeros go back, so the card still draws, with "0
    // artifacts" and "0 memory".
    if (system == nullptr) return counts;
    counts.artifacts = system->artifacts.size();
    // Two partitions with 3 and 5 entries and frozen counts of 1 and 2 give memory 8 and frozen 3.
    for (const WorkbenchMemoryPartition& partition : system->memory_partitions) {
        counts.memory += partition.entries.size();
        counts.frozen += partition.frozen_count;
    }
    return counts;
}

}  // namespace knowledge_card_view

Element view_knowledge_setup(const DesktopApp& app) {
    using namespace knowledge_card_view;
    const DesktopContext& c = app.snapshot->context;
    const Counts counts = workbench_counts(app);
    const bool bridge_on = c.local_bridge.enabled;
    // Built once for both the endpoint row and the copy button, so the text shown and the text
    // copied cannot differ.
    const std::string install_url = bridge_install_url(c.local_bridge.port);

    // The two arms of a conditional need a common type, hence the wrapping in Element.
    Element bridge_badge = bridge_on ? Element(success_badge<M>(app.localized("Bridge ready", "bridge 已启用")))
                                     : Element(warning_badge<M>(app.localized("Bridge optional", "bridge 可选")));
    // Offers the opposite of the saved state, read from the snapshot and not from the drafts in
    // Settings.
    Element bridge_switch =
        bridge_on ? action_button<M>(app.localized("Disable bridge", "关闭 bridge"))
                                 .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable})
                  : action_button<M>(app.localized("Enable bridge", "启用 bridge"))
                                 .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::EnableLoopback});
    // Two paths share one tile, so each gets a limit of 18 where a path with its own row gets 44.
    // Only the display is shortened; the open buttons below send the full paths.
    const std::string roots = filled(app, "{} global · {} project", "{} 全局 · {} 项目",
                                     desktop::truncate_middle(c.global_skills_root, 18),
                                     desktop::truncate_middle(c.project_skills_root, 18));

    auto body = ui::column<M>(
        ui::row<M>(pill_owned<M>(filled(app, "{} artifacts", "{} 个证据", counts.artifacts)),
                   pill_owned<M>(filled(app, "{} memory", "{} 条记忆", counts.memory)),
                   pill_owned<M>(filled(app, "{} skills", "{} 个技能", c.discovered_skills.size())), std::move(bridge_badge))
            .spacing(8),
        kit_text(app.localized("Knowledge intake in the native desktop currently lands through artifacts, memory "
                               "partitions, skill catalogs, and the local bridge install endpoint. Keep those four "
                               "surfaces clean and the agent stays easy to correct.",
                               "原生桌面的知识接入目前主要落在证据库、记忆分区、技能目录和本地 bridge 安装入口上。"
                               "把这四个面整理好，agent 就会更容易被校正。"),
                 11, 1.2f, muted_text_color()),
        key_value_row<M>(app.localized("Artifacts root", "证据根目录"), desktop::truncate_middle(c.artifact_library_path, 44)),
        key_value_row<M>(app.localized("Daily memory", "日记忆"), desktop::truncate_middle(c.workspace_daily_memory_root, 44)),
        metric_tile<M>(app.localized("Skill roots", "技能根目录"), roots),
        key_value_row<M>(app.localized("Bridge install endpoint", "bridge 安装入口"), install_url),
        metric_tile<M>(app.localized("Memory freeze", "记忆冻结"),
                       filled(app, "{} frozen entries", "{} 条冻结记忆", counts.frozen)),
        ui::row<M>(action_button<M>(app.localized("Open artifacts", "打开证据库")).on_press(OpenPath{c.artifact_library_path}),
                   action_button<M>(app.localized("Open memory", "打开日记忆")).on_press(OpenPath{c.workspace_daily_memory_root}),
                   action_button<M>(app.localized("Open project skills", "打开项目技能")).on_press(OpenPath{c.project_skills_root}),
                   action_button<M>(app.localized("Open shared skills", "打开共享技能")).on_press(OpenPath{c.global_skills_root}))
            .spacing(8),
        ui::row<M>(action_button<M>(app.localized("Copy install URL", "复制安装地址")).on_press(CopyText{install_url}),
                   action_button<M>(app.localized("Copy bridge RPC", "复制 bridge RPC"))
                       .on_press(CopyText{bridge_rpc_url(c.local_bridge.port)}),
                   action_button<M>(app.localized("Open vault", "打开 Vault")).on_press(OpenPath{c.vault_root_path}),
                   std::move(bridge_switch))
            .spacing(8));
    // The badge and switch were moved into body, and body itself is used up here.
    return section_card<M>(app.localized("Knowledge setup", "知识接入"),
                           app.localized("Artifacts / memory / skills", "证据 / 记忆 / 技能"), std::move(body).spacing(10));
}

}  // namespace desktop::views
