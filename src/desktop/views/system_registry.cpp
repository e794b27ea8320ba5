/*
 * Renders the list of indexed systems as a summary followed by a limited number of cards. The page
 * function counts all systems, then builds a card for each of the first few in snapshot order.
 * Buttons on the cards send messages that select a system or a control section, and the next build
 * reads the selection back from the app to mark the chosen card. An empty list ends early with an
 * introduction instead.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/record_card.hpp"

namespace desktop::views {
namespace system_registry_view {

using M = DesktopMessage;

// Limits the cards, not the totals: with 7 systems the summary says 7 and 5 cards follow.
constexpr std::size_t kMaxSystems = 5;

// Builds one card as a stack of rows: header with chips, two rows of details, and the buttons. The
// order of the push_back calls is the order from top to bottom.
Element system_card(const DesktopApp& app, const SystemSummary& system) {
    // Selection is what the user is looking at in the interface, while is_active comes with the
    // system's summary. The two are independent, so a card can show "Selected" and "Available"
    // together.
    const bool selected = system.id == app.selected_control_system;
    std::vector<Element> chips;
    chips.push_back(pill_owned<M>(system_status_label(app, system.status)));
    chips.push_back(pill<M>(selected ? app.localized("Selected", "已选") : app.localized("Browse", "浏览")));
    chips.push_back(system.is_active ? Element(success_badge<M>(app.localized("Active", "当前")))
                                     : Element(pill<M>(app.localized("Available", "可用"))));

    // Both variants send the same message with the same id; only label and emphasis differ.
    // Pressing the button on the selected card therefore just selects it again.
    Element inspect = selected ? Element(primary_button<M>(app.localized("Inspecting", "查看中"))
                                             .on_press(SelectControlSystem{system.id}))
                               : Element(action_button<M>(app.localized("Inspect", "查看"))
                                             .on_press(SelectControlSystem{system.id}));
    // Enabled comes before total, so 3 enabled out of 8 reads "3/8 enabled".
    const std::string memory = filled(app, "{}/{} enabled", "{}/{} 启用",
                                      system.enabled_memory_count, system.total_memory_count);
    const std::string vault = filled(app, "{} snapshots · {} branches", "{} 快照 · {} 分支",
                                     system.snapshot_count, system.branch_count);

    std::vector<Element> rows;
    // The id is shortened for display only; selection above compares and sends the full id.
    rows.push_back(record_card::header(
        system.name,
        fmt::format("{} · {}", desktop::truncate_middle(system.id, 24), system_route_label(app, system)),
        std::move(chips)));
    rows.push_back(ui::row<M>(detail_field<M>(app.localized("Template", "模板"), system.template_type),
                              detail_field_owned<M>(app.localized("Team", "团队"),
                                                    filled(app, "{} roles", "{} 个角色", system.role_count)),
                              detail_field_owned<M>(app.localized("Memory", "记忆"), memory))
                       .spacing(10));
    // updated_at is optional and is dereferenced only when set; otherwise the field shows the
    // localized word for unknown.
    rows.push_back(ui::row<M>(detail_field_owned<M>("Vault", vault),
                              detail_field_owned<M>(app.localized("Evidence", "证据"),
                                                    filled(app, "{} artifacts", "{} 份证据", system.artifact_count)),
                              detail_field_owned<M>(app.localized("Updated", "更新时间"),
                                                    system.updated_at ? *system.updated_at : app.localized("Unknown", "未知")))
                       .spacing(10));
    // Only the inspect message carries the system's id. The other two buttons name a section and
    // nothing else, so they don't change which system is selected.
    rows.push_back(ui::row<M>(std::move(inspect),
                              pill_button<M>("Vault").on_press(SelectControlSection{ControlSection::Vault}),
                              pill_button<M>(app.localized("Artifacts", "证据"))
                                  .on_press(SelectControlSection{ControlSection::Artifacts}))
                       .spacing(10));
    return record_card::panel(std::move(rows));
}

}  // namespace system_registry_view

// The summary pills cover every system in the snapshot, including those beyond the card limit.
Element view_system_registry(const DesktopApp& app) {
    using namespace system_registry_view;
    const DesktopContext& context = app.snapshot->context;
    const std::vector<SystemSummary>& systems = context.systems;
    // Returns before any counting, so the code below can rely on at least one system.
    if (systems.empty()) {
        return page_intro<M>(app.localized("System registry", "系统注册表"),
                             app.localized("No systems are indexed yet.", "当前还没有可索引的系统。"));
    }
    // count_if yields a signed count; the cast gives it the same type as total. The later
    // subtraction can't wrap, since fallback is never larger than total: 7 systems with 2
    // fallbacks leave 5 persisted.
    const auto fallback = static_cast<std::uint64_t>(
        std::count_if(systems.begin(), systems.end(), [](const SystemSummary& s) { return s.is_fallback; }));
    const std::uint64_t total = systems.size();

    std::vector<Element> body;
    body.push_back(ui::row<M>(pill_owned<M>(filled(app, "{} total", "{} 个系统", total)),
                              pill_owned<M>(filled(app, "{} persisted", "{} 个持久化", total - fallback)),
                              pill_owned<M>(filled(app, "{} fallback", "{} 个回退", fallback)))
                       .spacing(8));
    body.push_back(metric_tile<M>(app.localized("Config authority", "配置来源"),
                                  fmt::format("active_system_id={} · {}", desktop::truncate_middle(context.active_system_id, 22),
                                              desktop::truncate_middle(context.project_settings_path, 32))));
    // Taking the smaller value keeps the index in range when there are fewer systems than the
    // limit. No sorting happens here, so the snapshot's order decides which systems get a card.
    const std::size_t shown = std::min(kMaxSystems, systems.size());
    for (std::size_t i = 0; i < shown; ++i) body.push_back(system_card(app, systems[i]));
    return section_card<M>(app.localized("System registry", "系统注册表"),
                           app.localized("Portable work systems", "可迁移工作系统"), ui::column<M>(std::move(body)).spacing(10));
}

// Overload for callers that pass a ViewContext to every page; the context isn't used, and the work
// is done above.
Element view_system_registry(const DesktopApp& app, const ViewContext&) { return view_system_registry(app); }

}  // namespace desktop::views
