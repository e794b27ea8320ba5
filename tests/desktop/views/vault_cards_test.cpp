/*
 * Checks the three vault cards of the workbench: posture, snapshots and branches. Test data has
 * two separate parts, a list of system summaries and a list of workbench records, and a card needs
 * both the selected id and a matching record to show more than its intro line. Helpers build small
 * snapshots, branches and apps; the tests render a card and query its texts or press its buttons.
 * Much of the checking concerns fallbacks: which system, branch, label or runtime text is used
 * when the preferred one is missing, and how many entries a card lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/automation_sections_library.hpp"
#include "ui/testing.hpp"
#include "workbench_fixture.hpp"

namespace vault_cards_test {

using desktop::ControlSection;
using desktop::ControlWorkbenchSystem;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::OpenPath;
using desktop::SelectControlSection;
using desktop::views::Element;
using ui::testing::count_text;
using ui::testing::has_text;
using ui::testing::press;
using vault::VaultBranch;
using vault::VaultSnapshot;
using vault::VaultSnapshotKind;
using workbench_fixture::app_with;
using workbench_fixture::chinese;
using workbench_fixture::record;
using workbench_fixture::system;
using workbench_fixture::systems_snapshot;

// The 14-px texts: the section title, then one title per card.
std::vector<std::string> titles(const Element& tree) {
    std::vector<std::string> out;
    for (const auto* text : ui::testing::all_of<ui::Text>(tree)) {
        // Exact comparison is fine here because 14 has an exact float value. The size is the only
        // mark used, so any other text set at 14 would join the list.
        if (text->props.size == 14.0f) out.push_back(text->props.content);
    }
    return out;
}

// The texts that directly follow each text equal to `label`.
std::vector<std::string> values_of(const Element& tree, std::string_view label) {
    // This relies on the flattened text order, where a value comes right after its label. For the
    // texts "Parent snapshot", "p", "Parent snapshot", "" the result is "p" and "".
    const std::vector<std::string> all = ui::testing::texts(tree);
    std::vector<std::string> out;
    // Writing the bound as i + 1 avoids the unsigned wrap that size() - 1 would give on an empty
    // list. A label that is the last text has no value and is skipped.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i] == label) out.push_back(all[i + 1]);
    }
    return out;
}

// All snapshots share one creation time, so order checks rest on list position. The system id is
// fixed to sys-a even when the snapshot goes into the record of sys-b; the cards show it there
// regardless, since they go by the record that holds it. An absent label and an empty one are
// different inputs.
VaultSnapshot snapshot(std::string id, std::optional<std::string> label, VaultSnapshotKind kind = VaultSnapshotKind::Manual) {
    VaultSnapshot s;
    s.id = std::move(id);
    s.system_id = "sys-a";
    s.kind = kind;
    s.label = std::move(label);
    s.created_at = "2026-12-01T10:00:00Z";
    return s;
}

// Parent id and time are the same for all branches unless a test overwrites them, and a branch is
// inactive unless asked otherwise.
VaultBranch branch(std::string id, std::string name, bool active = false) {
    VaultBranch b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.parent_snapshot_id = "snap-parent";
    b.created_at = "2026-12-02T09:00:00Z";
    b.is_active = active;
    return b;
}

// Two listed systems, sys-b active; one record per given record.
DesktopApp vault_app(std::vector<ControlWorkbenchSystem> records, std::string selected) {
    DesktopSnapshot s = systems_snapshot({system("sys-a", "Alpha"), system("sys-b", "Beta", true)}, "sys-b");
    // The baseline flag belongs to the summary, not the record. Index 1 is sys-b, so the order of
    // the two systems above must stay as it is; sys-a is the system without a baseline.
    s.context.systems[1].has_baseline = true;
    s.workbench.systems = std::move(records);
    return app_with(std::move(s), std::move(selected));
}

// --- Vault posture ---

TEST(VaultPosture, IntrosForNoSystemAndNoRecord) {
    Element tree = desktop::views::view_vault_posture(app_with(systems_snapshot({}, ""), ""));
    EXPECT_TRUE(has_text(tree, "Vault posture"));
    EXPECT_TRUE(has_text(tree, "Select a system first."));
    // sys-a is listed but has no record. The card must say so and not borrow the record of the
    // active sys-b.
    tree = desktop::views::view_vault_posture(vault_app({record("sys-b")}, "sys-a"));
    EXPECT_TRUE(has_text(tree, "No workbench data is available for the selected system yet."));
    tree = desktop::views::view_vault_posture(chinese(vault_app({record("sys-b")}, "sys-a")));
    EXPECT_TRUE(has_text(tree, "当前选中系统还没有可用的工作台数据。"));
}

TEST(VaultPosture, UnknownSelectionFallsBackToTheActiveSystem) {
    ControlWorkbenchSystem a = record("sys-a");
    a.vault_snapshots = {snapshot("aaaa-snapshot", "Alpha snapshot")};
    ControlWorkbenchSystem b = record("sys-b");
    b.vault_snapshots = {snapshot("bbbb-snapshot", "Beta latest"), snapshot("bbbb-older", "Beta older")};
    // The id "missing" matches no listed system, and just then does the active one take over. The
    // latest snapshot is the first in the list, so the older one affects the count but not the
    // name shown.
    const Element tree = desktop::views::view_vault_posture(vault_app({a, b}, "missing"));
    EXPECT_TRUE(has_text(tree, "Baseline sealed"));
    EXPECT_TRUE(has_text(tree, "Beta latest"));
    EXPECT_TRUE(has_text(tree, "2 snapshots"));
    EXPECT_FALSE(has_text(tree, "Alpha snapshot"));

    // A valid selection wins over the active system, in the summary flag as well as in the record.
    const Element alpha = desktop::views::view_vault_posture(vault_app({a, b}, "sys-a"));
    EXPECT_TRUE(has_text(alpha, "Baseline missing"));
    EXPECT_TRUE(has_text(alpha, "Alpha snapshot"));
}

TEST(VaultPosture, BranchFocusAndLatestSnapshotFallbacks) {
    struct Case {
        std::vector<VaultBranch> branches;
        std::string focus;
    };
    // The focus is chosen in three steps: the first active branch, else the first branch, else the
    // fixed main branch text. The last case has two active branches, and the earlier one,
    // "second", is taken.
    const std::vector<Case> cases{
        {{}, "Main branch"},
        {{branch("br-1", "first"), branch("br-2", "second")}, "first"},
        {{branch("br-1", "first"), branch("br-2", "second", true), branch("br-3", "third", true)}, "second"},
    };
    for (const Case& c : cases) {
        ControlWorkbenchSystem b = record("sys-b");
        b.vault_branches = c.branches;
        const Element tree = desktop::views::view_vault_posture(vault_app({b}, "sys-b"));
        EXPECT_TRUE(has_text(tree, c.focus)) << c.focus;
        EXPECT_TRUE(has_text(tree, fmt::format("{} branches", c.branches.size())));
        // A baseline on the summary with no snapshot in the record.
        EXPECT_TRUE(has_text(tree, "Baseline sealed"));
        EXPECT_TRUE(has_text(tree, "No snapshots yet"));
        EXPECT_TRUE(has_text(tree, "0 snapshots"));
    }
    ControlWorkbenchSystem b = record("sys-b");
    b.vault_snapshots = {snapshot("0123456789ab", std::nullopt, VaultSnapshotKind::Baseline)};
    const Element tree = desktop::views::view_vault_posture(vault_app({b}, "sys-b"));
    EXPECT_TRUE(has_text(tree, b.vault_snapshots[0].display_label()));
    // The check above compares the card with the label method itself; this one pins what that
    // method returns for an unlabelled snapshot, a text that starts with its kind.
    EXPECT_TRUE(b.vault_snapshots[0].display_label().starts_with("baseline ("));

    const Element zh = desktop::views::view_vault_posture(chinese(vault_app({record("sys-b")}, "sys-b")));
    for (std::string_view text : {"Vault 状态", "可恢复系统状态", "0 个快照", "0 条分支", "已有基线", "还没有快照", "主分支",
                                  "Vault 根目录", "打开 Vault 根目录", "浏览快照"}) {
        EXPECT_TRUE(has_text(zh, text)) << text;
    }
}

TEST(VaultPosture, ButtonsOpenTheRootAndBrowseSnapshots) {
    const Element tree = desktop::views::view_vault_posture(vault_app({record("sys-b")}, "sys-b"));
    EXPECT_TRUE(has_text(tree, "/work/.kivo/vault"));
    EXPECT_EQ(press(tree, "Open vault root"), DesktopMessage(OpenPath{"/work/.kivo/vault"}));
    // Browsing stays inside the app and switches the section, whereas the root button hands over
    // the path that the card displays.
    EXPECT_EQ(press(tree, "Browse snapshots"), DesktopMessage(SelectControlSection{ControlSection::Vault}));
}

// --- Vault snapshots ---

TEST(VaultSnapshots, IntrosForNoRecordAndNoSnapshots) {
    // The system is listed and selected, but it has no record. This card has its own wording for
    // that case, unlike the posture card.
    Element tree = desktop::views::view_vault_snapshots(vault_app({}, "sys-b"));
    EXPECT_TRUE(has_text(tree, "Vault snapshots"));
    EXPECT_TRUE(has_text(tree, "No selected system is available."));
    tree = desktop::views::view_vault_snapshots(vault_app({record("sys-b")}, "sys-b"));
    EXPECT_TRUE(has_text(tree, "No snapshots have been saved for this system yet."));
    tree = desktop::views::view_vault_snapshots(chinese(vault_app({record("sys-b")}, "sys-b")));
    EXPECT_TRUE(has_text(tree, "这个系统还没有保存过快照。"));
}

TEST(VaultSnapshots, FirstSixInLoaderOrder) {
    ControlWorkbenchSystem b = record("sys-b");
    // Nine snapshots are stored and the card stops at six, keeping the given order: labels 1 to 6
    // are present and 7 to 9 absent.
    for (int i = 1; i <= 9; ++i) b.vault_snapshots.push_back(snapshot(fmt::format("snap-{}", i), fmt::format("Label {}", i)));
    const Element tree = desktop::views::view_vault_snapshots(vault_app({b}, "sys-b"));
    EXPECT_TRUE(has_text(tree, "Newest first"));
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(has_text(tree, fmt::format("Label {}", i)), i <= 6) << i;
    // Counting the shared subtitle confirms that six cards are drawn, not merely that six labels
    // occur.
    EXPECT_EQ(count_text(tree, "manual · 2026-12-01T10:00:00Z"), 6u);
}

TEST(VaultSnapshots, ChipRuntimeRolesAndBindingsComeFromTheEmbeddedSystem) {
    ControlWorkbenchSystem b = record("sys-b");
    VaultSnapshot first = snapshot("snap-1", "One");
    first.system.active_snapshot_id = "snap-1";
    // The spaces around provider and model are trimmed before joining, which gives "openai /
    // gpt-5".
    first.system.provider = " openai ";
    first.system.model = " gpt-5 ";
    // The roles are empty objects because just their number, 3, is shown.
    first.system.team_blueprint = workspace::TeamBlueprint{"team", {{}, {}, {}}};
    first.system.bindings = {"telegram-main", "feishu"};
    VaultSnapshot second = snapshot("snap-2", "Two");
    second.system.active_snapshot_id = "snap-2";  // its own id: also active
    second.system.provider = "openai";
    // A provider alone is not enough: the blank model makes the whole runtime text fall back to
    // the system defaults. With the third and fourth snapshots, which set neither, that makes
    // three fallbacks.
    second.system.model = "  ";
    VaultSnapshot third = snapshot("snap-3", std::nullopt, VaultSnapshotKind::PreMigration);
    // The chip compares the active id inside a snapshot's own embedded system with that snapshot's
    // id. Here snap-1 differs from snap-3, so the card reads Stored, as the fourth does; the first
    // two name themselves and both read Active.
    third.system.active_snapshot_id = "snap-1";
    VaultSnapshot fourth = snapshot("snap-4", "", VaultSnapshotKind::AutoCheckpoint);
    b.vault_snapshots = {first, second, third, fourth};
    const Element tree = desktop::views::view_vault_snapshots(vault_app({b}, "sys-b"));
    EXPECT_EQ(count_text(tree, "Active"), 2u);
    EXPECT_EQ(count_text(tree, "Stored"), 2u);
    EXPECT_TRUE(has_text(tree, "openai / gpt-5"));
    EXPECT_EQ(count_text(tree, "Follows system defaults"), 3u);
    EXPECT_TRUE(has_text(tree, "3 roles"));
    EXPECT_EQ(count_text(tree, "0 roles"), 3u);
    EXPECT_TRUE(has_text(tree, "2 bindings"));
    EXPECT_TRUE(has_text(tree, third.display_label()));
    EXPECT_TRUE(has_text(tree, "pre-migration · 2026-12-01T10:00:00Z"));
    EXPECT_TRUE(has_text(tree, "auto-checkpoint · 2026-12-01T10:00:00Z"));
    // The card titles, after the section title: a present but empty label stays empty.
    EXPECT_EQ(titles(tree), (std::vector<std::string>{"Vault snapshots", "One", "Two", third.display_label(), ""}));

    // In Chinese the labels and counts are translated, but the snapshot kind in the subtitle keeps
    // its English form.
    const Element zh = desktop::views::view_vault_snapshots(chinese(vault_app({b}, "sys-b")));
    for (std::string_view text : {"Vault 快照", "按最新排序", "当前", "已存档", "跟随系统默认", "3 个角色", "2 个接入",
                                  "运行时", "角色", "接入", "pre-migration · 2026-12-01T10:00:00Z"}) {
        EXPECT_TRUE(has_text(zh, text)) << text;
    }
}

// --- Vault branches ---

TEST(VaultBranches, IntrosForNoRecordAndNoBranches) {
    EXPECT_TRUE(has_text(desktop::views::view_vault_branches(vault_app({}, "sys-b")), "No selected system is available."));
    const Element tree = desktop::views::view_vault_branches(vault_app({record("sys-b")}, "sys-b"));
    EXPECT_TRUE(has_text(tree, "Vault branches"));
    EXPECT_TRUE(has_text(tree, "No experimental branches are tracked for this system yet."));
    EXPECT_TRUE(has_text(desktop::views::view_vault_branches(chinese(vault_app({record("sys-b")}, "sys-b"))),
                         "这个系统还没有被追踪的实验分支。"));
}

TEST(VaultBranches, IdsAreShortenedPastTheirLimits) {
    ControlWorkbenchSystem b = record("sys-b");
    // Both values sit exactly on their limits, 24 characters for a branch id and 26 for a parent
    // id, and so must appear whole.
    VaultBranch whole = branch(std::string(24, 'w'), "whole", true);
    whole.parent_snapshot_id = std::string(26, 'p');
    // One character past the limit triggers shortening. The 25-character id keeps 11 characters at
    // each end around the ellipsis, and the 27-character parent keeps 12 at each end.
    VaultBranch cut = branch("branch-identifier-is-25ch", "cut");
    cut.parent_snapshot_id = "parent-snapshot-id-is-27-ch";
    VaultBranch orphan = branch("br-orphan", "orphan");
    orphan.parent_snapshot_id = "";
    b.vault_branches = {whole, cut, orphan};
    // Five more make eight branches, of which six are drawn: the three above and extras 0 to 2.
    // One of the six is active, which leaves five on standby.
    for (int i = 0; i < 5; ++i) b.vault_branches.push_back(branch(fmt::format("br-extra-{}", i), fmt::format("extra {}", i)));
    const Element tree = desktop::views::view_vault_branches(vault_app({b}, "sys-b"));
    for (std::string_view text : {"Experiment lanes", "wwwwwwwwwwwwwwwwwwwwwwww · 2026-12-02T09:00:00Z",
                                  "pppppppppppppppppppppppppp", "branch-iden…ier-is-25ch · 2026-12-02T09:00:00Z",
                                  "parent-snaps…-id-is-27-ch", "extra 2"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_FALSE(has_text(tree, "extra 3"));
    EXPECT_EQ(count_text(tree, "Active"), 1u);
    EXPECT_EQ(count_text(tree, "Standby"), 5u);
    EXPECT_EQ(count_text(tree, "Parent snapshot"), 6u);
    // Index 2 is the third card, the branch without a parent. Its value is still drawn as an empty
    // text; if it were dropped, the next text in the tree would be read as the parent.
    EXPECT_EQ(values_of(tree, "Parent snapshot")[2], "");

    const Element zh = desktop::views::view_vault_branches(chinese(vault_app({b}, "sys-b")));
    for (std::string_view text : {"Vault 分支", "实验分支", "当前", "待命", "父快照"}) EXPECT_TRUE(has_text(zh, text)) << text;
}

}  // namespace vault_cards_test
