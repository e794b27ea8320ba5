/*
 * Draws the vault snapshots and the vault branches of the selected workbench system as two
 * separate sections. Both views take the same path: they look up the system's record, return an
 * intro page if there is no record or its list is empty, and otherwise pass the list and a card
 * function to first_six, which fills the section. The card functions turn one record into a header
 * with a state chip and a row of details. Nothing is changed or kept between calls.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/record_card.hpp"

namespace desktop::views {
namespace vault_cards_view {

using M = DesktopMessage;

// The most cards a section draws. It is a std::size_t because std::min below needs both arguments
// to have the same type.
constexpr std::size_t kMaxVaultItems = 6;

// Absent and blank are treated alike; the test for presence guards the dereference.
bool non_blank(const std::optional<std::string>& value) { return value && !desktop::is_blank(*value); }

// The route is read from the profile stored inside the snapshot, not from the live system.
// Provider and model must both have text, otherwise the wording for the defaults is used.
std::string snapshot_runtime(const DesktopApp& app, const workspace::SystemProfile& system) {
    if (non_blank(system.provider) && non_blank(system.model)) {
        return fmt::format("{} / {}", desktop::trim(*system.provider), desktop::trim(*system.model));
    }
    return app.localized("Follows system defaults", "跟随系统默认");
}

Element snapshot_card(const DesktopApp& app, const vault::VaultSnapshot& snapshot) {
    const workspace::SystemProfile& system = snapshot.system;
    const bool active = system.active_snapshot_id && *system.active_snapshot_id == snapshot.id;
    std::vector<Element> chips;
    chips.push_back(active ? Element(success_badge<M>(app.localized("Active", "当前")))
                           : Element(pill<M>(app.localized("Stored", "已存档"))));
    // The blueprint is optional. Without one the card says 0 roles, the same as for a blueprint
    // with an empty role list.
    const std::uint64_t roles = system.team_blueprint ? system.team_blueprint->roles.size() : 0;
    std::vector<Element> rows;
    rows.push_back(record_card::header(snapshot.display_label(),
                                       fmt::format("{} · {}", vault::label_word(snapshot.kind), snapshot.created_at),
                                       std::move(chips)));
    rows.push_back(ui::row<M>(detail_field_owned<M>(app.localized("Runtime", "运行时"), snapshot_runtime(app, system)),
                              detail_field_owned<M>(app.localized("Roles", "角色"), filled(app, "{} roles", "{} 个角色", roles)),
                              detail_field_owned<M>(app.localized("Bindings", "接入"),
                                                    filled(app, "{} bindings", "{} 个接入", system.bindings.size())))
                       .spacing(10));
    return record_card::panel(std::move(rows));
}

Element branch_card(const DesktopApp& app, const vault::VaultBranch& branch) {
    std::vector<Element> chips;
    // The chip follows the branch's own flag, with no comparison of ids. Both arms are wrapped in
    // Element to give the conditional one type.
    chips.push_back(branch.is_active ? Element(success_badge<M>(app.localized("Active", "当前")))
                                     : Element(pill<M>(app.localized("Standby", "待命"))));
    std::vector<Element> rows;
    rows.push_back(record_card::header(branch.name,
                                       fmt::format("{} · {}", desktop::truncate_middle(branch.id, 24), branch.created_at),
                                       std::move(chips)));
    rows.push_back(key_value_row<M>(app.localized("Parent snapshot", "父快照"),
                                    desktop::truncate_middle(branch.parent_snapshot_id, 26)));
    return record_card::panel(std::move(rows));
}

// The first six items of `items` drawn by `draw`, in a column spacing 10.
template <class T, class Draw>
ui::Column<M> first_six(const DesktopApp& app, const std::vector<T>& items, Draw draw) {
    std::vector<Element> cards;
    // Taking the smaller number keeps the index within the list: 4 items give 4 cards, 9 items
    // give 6. The items keep their order, so the ones left out are those at the end.
    const std::size_t shown = std::min(kMaxVaultItems, items.size());
    for (std::size_t i = 0; i < shown; ++i) cards.push_back(draw(app, items[i]));
    return ui::column<M>(std::move(cards)).spacing(10);
}

}  // namespace vault_cards_view

Element view_vault_snapshots(const DesktopApp& app) {
    using namespace vault_cards_view;
    const std::string title = app.localized("Vault snapshots", "Vault 快照");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    // The record must be tested before its list is read. The two empty cases have different texts,
    // so a missing system can be told from one without snapshots.
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    if (record->vault_snapshots.empty()) {
        return page_intro<M>(title, app.localized("No snapshots have been saved for this system yet.",
                                                  "这个系统还没有保存过快照。"));
    }
    // Nothing is sorted here. The caption holds only if the record already lists its snapshots
    // newest first, and the cut to six then drops the oldest.
    return section_card<M>(title, app.localized("Newest first", "按最新排序"),
                           first_six(app, record->vault_snapshots, snapshot_card));
}

Element view_vault_branches(const DesktopApp& app) {
    using namespace vault_cards_view;
    const std::string title = app.localized("Vault branches", "Vault 分支");
    const ControlWorkbenchSystem* record = select_workbench_system(app);
    // As in the snapshot view, null comes first because the next test dereferences the record.
    if (record == nullptr) return page_intro<M>(title, app.localized("No selected system is available.", "当前没有可用系统。"));
    if (record->vault_branches.empty()) {
        return page_intro<M>(title, app.localized("No experimental branches are tracked for this system yet.",
                                                  "这个系统还没有被追踪的实验分支。"));
    }
    // The branches appear in the record's order, so an active branch beyond the sixth place gets
    // no card.
    return section_card<M>(title, app.localized("Experiment lanes", "实验分支"),
                           first_six(app, record->vault_branches, branch_card));
}

}  // namespace desktop::views
