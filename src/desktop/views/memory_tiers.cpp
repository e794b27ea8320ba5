/*
 * Builds one card that stacks three layers of memory: doctrine files, daily notes and retained
 * partitions. view_memory_tiers gathers the totals and the folder check, a function for each layer
 * turns them into a Tier value, and tier_panel consumes that value to lay it out. The first two
 * layers read the workspace context, while the third and the focus row read the selected system,
 * without which only an intro page is drawn. The partition names used here and in the partition
 * views also come from this code.
 */
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"
#include "desktop/views/workbench_paths.hpp"

namespace desktop::views {
namespace memory_tiers_view {

using M = DesktopMessage;

// Sums over one system's partitions, computed once per draw and shared by the pills and the
// retained panel so that both show the same figures.
struct Totals {
    std::uint64_t retained = 0, frozen = 0, populated = 0;
};

// Sizes 4, 0 and 1 with frozen counts 1, 0 and 0 give 5 retained, 1 frozen and 2 populated. A
// record without partitions leaves all three at zero.
Totals totals(const ControlWorkbenchSystem& record) {
    Totals t;
    for (const WorkbenchMemoryPartition& partition : record.memory_partitions) {
        t.retained += partition.entries.size();
        // Trusts the partition's own frozen_count and does not look at the entries.
        t.frozen += partition.frozen_count;
        t.populated += !partition.entries.empty();
    }
    return t;
}

std::string presence(const DesktopApp& app, bool present) {
    return present ? app.localized("present", "已存在") : app.localized("missing", "缺失");
}

// Filled by position in the tier functions. Title and description share a type, as do badge and
// button, so swapping either pair still compiles and only shows on screen.
struct Tier {
    std::string title, description;
    Element badge, button;
    std::vector<Element> details;
};

// Takes the tier by value and moves its parts out, which lets callers pass a temporary without
// copying elements. After the header is built only details is still usable.
Element tier_panel(Tier tier) {
    // The text column fills the free width, which leaves badge and button at the end of the row.
    Element header =
        ui::row<M>(ui::column<M>(kit_text(std::move(tier.title), 13, 1.3f, primary_text_color()),
                                 kit_text(std::move(tier.description), 11, 1.2f, muted_text_color()).width(ui::Fill))
                       .spacing(4)
                       .width(ui::Fill),
                   std::move(tier.badge), std::move(tier.button))
            .spacing(8)
            .align_y(ui::Alignment::Center);
    return ui::container<M>(ui::column<M>(std::move(header), ui::row<M>(std::move(tier.details)).spacing(10))
                                .spacing(10)
                                .width(ui::Fill))
        .style(ui::PanelStyle{})
        .padding({12, 14})
        .width(ui::Fill);
}

// Callers build both texts each time, and only the one that fits the flag is used.
Element badge(bool good, std::string good_text, std::string bad_text) {
    return good ? Element(success_badge_owned<M>(std::move(good_text))) : Element(warning_badge_owned<M>(std::move(bad_text)));
}

// Does not test whether the path exists. The doctrine and daily tiers therefore choose between
// their own target and the workspace before calling.
Element open_button(std::string label, const std::string& path) {
    return pill_button<M>(label).on_press(OpenPath{path});
}

// The file count covers all three files, but the badge asks only for MEMORY.md and HEARTBEAT.md.
// With just those two present the panel reads 2 files and Ready; with AGENTS.md and MEMORY.md it
// also reads 2, yet Incomplete.
Tier doctrine_tier(const DesktopApp& app, const DesktopContext& context) {
    const unsigned files = unsigned(context.workspace_agents_exists) + unsigned(context.workspace_memory_exists) +
                           unsigned(context.workspace_heartbeat_exists);
    std::vector<Element> details;
    details.push_back(detail_field_owned<M>(app.localized("Files", "文件"), fmt::format("{}", files)));
    details.push_back(detail_field_owned<M>("MEMORY", presence(app, context.workspace_memory_exists)));
    details.push_back(detail_field_owned<M>("HEARTBEAT", presence(app, context.workspace_heartbeat_exists)));
    // The button depends on MEMORY.md alone: it opens that file when present and otherwise the
    // workspace folder, so it has a target even when the badge says Incomplete.
    return Tier{app.localized("Durable doctrine", "持久准则"),
                app.localized("AGENTS.md, MEMORY.md, and HEARTBEAT.md define the operator rules that survive restarts.",
                              "AGENTS.md、MEMORY.md 和 HEARTBEAT.md 定义了跨重启保留的运行准则。"),
                badge(context.workspace_memory_exists && context.workspace_heartbeat_exists, app.localized("Ready", "就绪"),
                      app.localized("Incomplete", "不完整")),
                context.workspace_memory_exists
                    ? open_button(app.localized("Open MEMORY", "打开 MEMORY"), context.workspace_memory_path)
                    : open_button(app.localized("Open workspace", "打开工作区"), context.cwd),
                std::move(details)};
}

// Gets folder_present from the caller, since the check needs the ViewContext. The note count comes
// from the snapshot instead, so an existing folder with 0 notes still gets the Live badge.
Tier daily_tier(const DesktopApp& app, const DesktopContext& context, bool folder_present) {
    std::vector<Element> details;
    details.push_back(detail_field_owned<M>(app.localized("Notes", "记录"),
                                            fmt::format("{}", context.workspace_daily_memory_note_count)));
    details.push_back(detail_field_owned<M>(app.localized("Folder", "目录"), presence(app, folder_present)));
    details.push_back(
        detail_field_owned<M>(app.localized("Retention", "保留方式"), app.localized("markdown timeline", "Markdown 时间线")));
    // One flag drives badge and button together, so the notes folder is offered only when it was
    // found.
    return Tier{app.localized("Daily learning log", "每日学习日志"),
                app.localized("Timestamped notes capture what changed today so the operator can resume with context "
                              "instead of re-learning it.",
                              "按时间记录的每日笔记会保存当天发生的变化，让系统恢复时不必重新学习上下文。"),
                badge(folder_present, app.localized("Live", "在线"), app.localized("Missing", "缺失")),
                folder_present ? open_button(app.localized("Open notes", "打开日志"), context.workspace_daily_memory_root)
                               : open_button(app.localized("Open workspace", "打开工作区"), context.cwd),
                std::move(details)};
}

Tier retained_tier(const DesktopApp& app, const DesktopContext& context, const ControlWorkbenchSystem& record,
                   const Totals& t) {
    std::vector<Element> details;
    details.push_back(detail_field_owned<M>(app.localized("Entries", "条目"), fmt::format("{}", t.retained)));
    // Labelled as partitions but counts only those holding entries: of three with sizes 4, 0 and 1
    // it shows 2.
    details.push_back(detail_field_owned<M>(app.localized("Partitions", "分区"), fmt::format("{}", t.populated)));
    details.push_back(detail_field_owned<M>(app.localized("Frozen", "冻结"), fmt::format("{}", t.frozen)));
    // A single retained entry turns the badge to Indexed. The store path ends in the system id, so
    // the button leads to the selected system's folder and follows the selection.
    return Tier{app.localized("Retained runtime memory", "运行时保留记忆"),
                app.localized("Structured .kivo memory partitions feed routing, recall, and evidence-aware task execution.",
                              "结构化的 .kivo 记忆分区会为路由、召回和证据驱动的任务执行提供支持。"),
                badge(t.retained > 0, app.localized("Indexed", "已索引"), app.localized("Empty", "为空")),
                open_button(app.localized("Open store", "打开存储"),
                            join_path_components(context.cwd, {".kivo", "memory", record.system_id})),
                std::move(details)};
}

// Describes the partition that app.memory_partition names, using the first match in this system.
// Its numbers are for that partition alone, unlike the pills above it.
std::string focus_text(const DesktopApp& app, const ControlWorkbenchSystem& record) {
    for (const WorkbenchMemoryPartition& partition : record.memory_partitions) {
        if (partition.partition != app.memory_partition) continue;
        return filled(app, "{} · {} entries · {} frozen", "{} · {} 条记录 · {} 条冻结",
                      memory_kind_label(partition.partition), partition.entries.size(), partition.frozen_count);
    }
    // Also reached when a kind is selected but this system has no partition of that kind, or no
    // partitions at all.
    return app.localized("No partition selected", "当前没有选中的分区");
}

}  // namespace memory_tiers_view

// The returned views refer to string literals and stay valid for the whole run. The names are
// English in both interface languages, as no localization is applied.
std::string_view memory_kind_label(workspace::MemoryEntryKind kind) {
    using workspace::MemoryEntryKind;
    // There is no default label, so compilers that check enum switches can point out a kind added
    // without a name.
    switch (kind) {
        case MemoryEntryKind::UserProfile: return "User Profile";
        case MemoryEntryKind::ProjectContext: return "Project Context";
        case MemoryEntryKind::SystemRules: return "System Rules";
        case MemoryEntryKind::ToolUsage: return "Tool Usage";
        case MemoryEntryKind::ResultHistory: return "Result History";
        case MemoryEntryKind::BrandStyle: return "Brand & Style";
        case MemoryEntryKind::ChannelContext: return "Channel Context";
    }
    // Reached only by a value outside the cases above; the caller then shows an empty label.
    return "";
}

Element view_memory_tiers(const DesktopApp& app, const ViewContext& view_context) {
    using namespace memory_tiers_view;
    const std::string title = app.localized("Memory tiers", "记忆层级");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    // Must stay ahead of totals and the later uses that dereference record.
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    // Assumes a loaded snapshot; the pointer is not tested here.
    const DesktopContext& context = app.snapshot->context;
    const Totals t = totals(*record);
    // The callback is optional and is tested before the call. Without one, the folder counts as
    // missing and the daily tier offers the workspace instead.
    const bool folder_present = view_context.folder_exists && view_context.folder_exists(context.workspace_daily_memory_root);

    std::vector<Element> body;
    // The "3 tiers" text is fixed and has to be changed by hand if a tier_panel call below is
    // added or removed.
    body.push_back(ui::row<M>(pill<M>(app.localized("3 tiers", "3 层")),
                              pill_owned<M>(filled(app, "{} retained", "{} 条保留", t.retained)),
                              pill_owned<M>(filled(app, "{} daily notes", "{} 条日记忆", context.workspace_daily_memory_note_count)),
                              pill_owned<M>(filled(app, "{} frozen", "{} 条冻结", t.frozen)))
                       .spacing(8));
    body.push_back(record_card::muted_paragraph(
        app.localized("Good operator memory is layered: doctrine for durable rules, daily notes for chronology, and "
                      "retained runtime partitions for structured recall.",
                      "好的 operator 记忆应该分层：准则负责长期规则，每日笔记负责时间线，运行时分区负责结构化召回。"),
        12, 1.25f));
    body.push_back(tier_panel(doctrine_tier(app, context)));
    body.push_back(tier_panel(daily_tier(app, context, folder_present)));
    body.push_back(tier_panel(retained_tier(app, context, *record, t)));
    // The only row that depends on the picked partition; everything above covers the whole system
    // or the workspace.
    body.push_back(key_value_row<M>(app.localized("Active partition focus", "当前分区焦点"), focus_text(app, *record)));
    return section_card<M>(title, app.localized("Doctrine / daily log / retained runtime", "准则 / 每日日志 / 运行时保留"),
                           ui::column<M>(std::move(body)).spacing(12));
}

}  // namespace desktop::views
