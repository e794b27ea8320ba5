/*
 * Checks the artifact and automation library views by building application state by hand and
 * reading the element tree each view returns. Helpers make records, library_app puts them into a
 * snapshot that lists two systems, and the view turns that app into a tree. The tests then look up
 * texts, compare chip styles and compare the message a button press yields. Records and selection
 * are passed separately, so a test can select a system that has no record. Records go in by value,
 * so a test can change its record and render again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/workbench_paths.hpp"
#include "ui/testing.hpp"
#include "workbench_fixture.hpp"

namespace library_cards_test {

using desktop::ControlWorkbenchSystem;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::OpenPath;
using desktop::views::Element;
using ui::testing::count_text;
using ui::testing::has_text;
using ui::testing::text_after;
using ui::testing::press;
using workbench_fixture::app_with;
using workbench_fixture::chinese;
using workbench_fixture::record;
using workbench_fixture::system;
using workbench_fixture::systems_snapshot;
using workspace::Artifact;
using workspace::ArtifactStatus;
using workspace::Automation;
using workspace::AutomationRunStatus;

using Container = ui::Container<DesktopMessage>;

// The styles of the chips (containers wrapping just one text) that read `content`.
std::vector<ui::ContainerStyle> chip_styles(const Element& tree, std::string_view content) {
    std::vector<ui::ContainerStyle> styles;
    // Styles come back in the order all_of visits the containers, and a container without a style
    // is skipped. Callers compare the whole vector, so a chip that is missing, doubled or out of
    // order fails the test as well as one with the wrong style.
    for (const Container* c : ui::testing::all_of<Container>(tree)) {
        const ui::Text* text = c->content->template get_if<ui::Text>();
        if (text != nullptr && text->props.content == content && c->props.style) styles.push_back(*c->props.style);
    }
    return styles;
}

// The three looks a chip can have in these tests: neutral, tone 1 for good states and tone 2 for
// states that need attention. They are declared as ContainerStyle so that they compare directly
// with what chip_styles returns.
const ui::ContainerStyle kPill = ui::PillStyle{};
const ui::ContainerStyle kSuccess = ui::ToneBadgeStyle{1};
const ui::ContainerStyle kWarning = ui::ToneBadgeStyle{2};

// Both systems are always listed in the snapshot, whatever records are given. Selecting "sys_b"
// while passing only a record for "sys_a" therefore gives a known system without workbench data.
DesktopApp library_app(std::vector<ControlWorkbenchSystem> records, std::string selected = "sys_a") {
    DesktopSnapshot s = systems_snapshot({system("sys_a", "Alpha", true), system("sys_b", "Beta")}, "sys_a");
    s.workbench.systems = std::move(records);
    return app_with(std::move(s), std::move(selected));
}

// --- Artifact library ---

Artifact artifact(std::string id, std::string summary, ArtifactStatus status = ArtifactStatus::Draft) {
    Artifact a;
    a.id = std::move(id);
    // The system id becomes a folder in the path that "Open artifact" opens, so a test about paths
    // has to overwrite it after this call.
    a.system_id = "sys_a";
    a.task_summary = std::move(summary);
    a.artifact_type = "report";
    a.status = status;
    // Artifacts from this helper share one timestamp, so a test that expects the first of them in
    // the spotlight relies on list position and not on a later date.
    a.updated_at = "2026-12-03T08:00:00Z";
    return a;
}

// A single recognisable text passed in as the evidence board. Each call builds an equal element,
// which lets a test compare a child of the tree with a fresh one.
Element evidence_marker() { return ui::text("evidence board here"); }

Element artifacts_of(const DesktopApp& app) { return desktop::views::view_artifact_library(app, evidence_marker()); }

// Ten artifacts go in and six cards come out, so "Summary 6" is the last one found and "Summary 7"
// the first one missing.
TEST(ArtifactLibrary, SixCardsAndTheFirstInTheSpotlight) {
    ControlWorkbenchSystem r = record("sys_a");
    for (int i = 1; i <= 10; ++i) r.artifacts.push_back(artifact(fmt::format("art_{}", i), fmt::format("Summary {}", i)));
    const Element tree = artifacts_of(library_app({r}));
    // Six and not seven: the spotlight repeats the first artifact but adds no "Open artifact" text
    // of its own.
    EXPECT_EQ(count_text(tree, "Open artifact"), 6u);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(has_text(tree, fmt::format("Summary {}", i)), i <= 6) << i;
    EXPECT_EQ(text_after(tree, "Latest artifact"), "Summary 1");
    EXPECT_EQ(text_after(tree, "Updated"), "2026-12-03T08:00:00Z");
    EXPECT_TRUE(has_text(tree, "evidence board here"));
    // Left portion 6, right portion 5; the evidence board under the spotlight.
    const auto* row = tree.get_if<ui::Row<DesktopMessage>>();
    // The ASSERT checks end the test here, because the lines below dereference the pointers and
    // index the children.
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->children.size(), 2u);
    const auto* left = row->children[0].get_if<ui::Column<DesktopMessage>>();
    const auto* right = row->children[1].get_if<ui::Column<DesktopMessage>>();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->props.width, ui::FillPortion(6));
    EXPECT_EQ(right->props.width, ui::FillPortion(5));
    ASSERT_EQ(right->children.size(), 2u);
    EXPECT_EQ(right->children[1], evidence_marker());
}

TEST(ArtifactLibrary, FileAndLibraryRootButtons) {
    ControlWorkbenchSystem r = record("sys_a");
    r.artifacts = {artifact("art_1", "One")};
    const Element tree = artifacts_of(library_app({r}));
    // The file path is workspace root, ".kivo", "artifacts", system id, then the artifact id with
    // ".json" added. It is built with join_path_components because the separator depends on the
    // platform.
    EXPECT_EQ(press(tree, "Open artifact"),
              DesktopMessage(OpenPath{desktop::views::join_path_components("/work", {".kivo", "artifacts", "sys_a", "art_1.json"})}));
    EXPECT_EQ(press(tree, "Library root"), DesktopMessage(OpenPath{"/work/.kivo/artifacts"}));
    EXPECT_TRUE(has_text(tree, "art_1 · 2026-12-03T08:00:00Z"));
}

// Both the system id and the artifact id become path components, so the pairs spoil one side at a
// time: a climbing id, ".." as system, an id with a slash and an absolute system. The card is
// still drawn, but pressing its button yields no message.
TEST(ArtifactLibrary, ARecordWhoseIdsAreNoPlainNamesOpensNothing) {
    // Inside the loop `system` is the string from the pair and hides the fixture function of the
    // same name.
    for (const auto& [system, id] : std::vector<std::pair<std::string, std::string>>{
             {"sys_a", "../../../etc/passwd"}, {"..", "art_1"}, {"sys_a", "a/b"}, {"/abs", "x"}}) {
        ControlWorkbenchSystem r = record("sys_a");
        Artifact a = artifact(id, "Hostile");
        // Only the artifact's own system id changes. The record stays filed under "sys_a", which
        // is selected, so the artifact is still listed.
        a.system_id = system;
        r.artifacts = {a};
        const Element tree = artifacts_of(library_app({r}));
        EXPECT_EQ(press(tree, "Open artifact"), std::nullopt) << system << " / " << id;
        // The library root is not built from the ids of an artifact, so this button keeps working
        // for each pair.
        EXPECT_EQ(press(tree, "Library root"), DesktopMessage(OpenPath{"/work/.kivo/artifacts"}));
    }
}

// Three artifacts cover the fallbacks between them: a blank type with a schema, an empty type
// without one, and a normal type. Their tags cover more than fit, none and exactly one.
TEST(ArtifactLibrary, StatusChipsTypesAndTags) {
    Artifact approved = artifact("art_1", "Approved one", ArtifactStatus::Approved);
    approved.tags = {"a", "b", "c", "d", "e"};
    // Two spaces count as no type at all, so the schema "brief.v1" is shown instead.
    approved.artifact_type = "  ";
    approved.schema = "brief.v1";
    Artifact review = artifact("art_2", "Review one", ArtifactStatus::ReadyForReview);
    review.artifact_type = "";
    Artifact draft = artifact("art_3", "Draft one", ArtifactStatus::Draft);
    draft.tags = {"solo"};
    ControlWorkbenchSystem r = record("sys_a");
    r.artifacts = {approved, review, draft};
    Element tree = artifacts_of(library_app({r}));
    // "approved" is a green chip in its card and a plain pill in the spotlight.
    EXPECT_EQ(chip_styles(tree, "approved"), (std::vector<ui::ContainerStyle>{kSuccess, kPill}));
    EXPECT_EQ(chip_styles(tree, "ready for review"), (std::vector<ui::ContainerStyle>{kSuccess}));
    EXPECT_EQ(chip_styles(tree, "draft"), (std::vector<ui::ContainerStyle>{kPill}));
    EXPECT_EQ(count_text(tree, "brief.v1"), 2u);  // card type and spotlight pill
    // Comes from the card of the second artifact, which has neither type nor schema. The third one
    // shows its type "report".
    EXPECT_EQ(count_text(tree, "unspecified"), 1u);
    EXPECT_TRUE(has_text(tree, "a · b · c"));
    // Five tags were given and three are joined. This check is what rules out a fourth, as the one
    // above may not notice a longer list.
    EXPECT_FALSE(has_text(tree, "a · b · c · d"));
    EXPECT_TRUE(has_text(tree, "No tags"));
    EXPECT_TRUE(has_text(tree, "solo"));

    // Neither type nor schema on the latest: the spotlight shows an empty pill.
    r.artifacts = {review};
    tree = artifacts_of(library_app({r}));
    EXPECT_EQ(chip_styles(tree, ""), (std::vector<ui::ContainerStyle>{kPill}));
    tree = artifacts_of(chinese(library_app({r})));
    // "ready for review" stays English in the Chinese view: status names are not translated, while
    // labels and empty-state texts are.
    for (std::string_view text : {"证据库", "持久化结果页", "证据聚焦", "最近的持久化输出", "未指定", "没有标签", "ready for review",
                                  "类型", "交付物", "证据", "标签", "打开证据", "证据库根目录", "最近证据", "更新时间", "下一步",
                                  "还没有附带交付物。"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

// The counters show full totals while the tiles stop at four, so six deliverables read as "6" with
// tiles 1 to 4.
TEST(ArtifactLibrary, CountsAndDeliverableTiles) {
    Artifact latest = artifact("art_1", "Latest");
    for (int i = 1; i <= 6; ++i) {
        workspace::Deliverable d;
        d.title = fmt::format("Deliverable {}", i);
        // Odd-numbered deliverables are marked not visible, yet tiles 1 and 3 are expected below:
        // the flag does not filter the tiles.
        d.visible = i % 2 == 0;
        // Only the first one has a path. Its tile shows the file name "report.pdf" without the
        // folders, and a tile without a path reads "Inline content".
        if (i == 1) d.path = "/work/out/report.pdf";
        latest.deliverables.push_back(d);
    }
    // Default-constructed items are enough here, because only the number of evidence items and
    // next steps is checked.
    latest.evidence.resize(2);
    latest.next_steps.resize(3);
    ControlWorkbenchSystem r = record("sys_a");
    r.artifacts = {latest};
    const Element tree = artifacts_of(library_app({r}));
    EXPECT_EQ(text_after(tree, "Deliverables"), "6");
    EXPECT_EQ(text_after(tree, "Evidence"), "2");
    EXPECT_EQ(text_after(tree, "Next steps"), "3");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(has_text(tree, fmt::format("Deliverable {}", i)), i <= 4) << i;
    EXPECT_EQ(text_after(tree, "Deliverable 1"), "report.pdf");
    EXPECT_EQ(text_after(tree, "Deliverable 2"), "Inline content");
    EXPECT_FALSE(has_text(tree, "No deliverables attached."));
    EXPECT_TRUE(has_text(artifacts_of(chinese(library_app({r}))), "内联内容"));
}

TEST(ArtifactLibrary, IntrosPerColumnWhileTheEvidenceBoardStays) {
    Element tree = artifacts_of(library_app({record("sys_a")}, "sys_b"));  // sys_b is listed but has no record
    // Counted twice because the library column and the spotlight column each show the message on
    // their own.
    EXPECT_EQ(count_text(tree, "No selected system is available."), 2u);
    EXPECT_TRUE(has_text(tree, "Artifact library"));
    EXPECT_TRUE(has_text(tree, "Artifact spotlight"));
    EXPECT_TRUE(has_text(tree, "evidence board here"));

    // Now the record exists but holds no artifacts, so each column has its own wording instead of
    // the shared one.
    tree = artifacts_of(library_app({record("sys_a")}));
    EXPECT_TRUE(has_text(tree, "No durable artifacts have been written for this system yet."));
    EXPECT_TRUE(has_text(tree, "The latest durable artifact will appear here once one is written."));
    EXPECT_TRUE(has_text(tree, "evidence board here"));
    tree = artifacts_of(chinese(library_app({record("sys_a")})));
    EXPECT_TRUE(has_text(tree, "这个系统还没有 durable artifact。"));
    EXPECT_TRUE(has_text(tree, "有 durable artifact 以后，这里会展示最近的一份。"));
}

// --- Automation library ---

Automation automation(std::string id, std::string name, bool enabled = true) {
    // Trigger, action and failure limit keep their defaults, which the cards print as "schedule ->
    // run_task" and "0 / 5 consecutive failures".
    Automation a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.enabled = enabled;
    return a;
}

TEST(AutomationLibrary, SixCardsAtMost) {
    ControlWorkbenchSystem r = record("sys_a");
    for (int i = 1; i <= 8; ++i) r.automations.push_back(automation(fmt::format("auto-{}", i), fmt::format("Job {}", i)));
    const Element tree = desktop::views::view_automation_library(library_app({r}));
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(has_text(tree, fmt::format("Job {}", i)), i <= 6) << i;
    EXPECT_TRUE(has_text(tree, "Repeatable jobs"));
    EXPECT_EQ(count_text(tree, "schedule -> run_task"), 6u);
}

// Success, failure and no run at all have translated wording. The other statuses print their plain
// name in both languages on a neutral pill.
TEST(AutomationLibrary, RunChipsByStatus) {
    struct Case {
        std::optional<AutomationRunStatus> status;
        std::string english, chinese;
        ui::ContainerStyle style;
    };
    const std::vector<Case> cases{
        {AutomationRunStatus::Succeeded, "Last run ok", "最近运行成功", kSuccess},
        {AutomationRunStatus::Failed, "Last run failed", "最近运行失败", kWarning},
        {std::nullopt, "No runs", "无运行记录", kPill},
        {AutomationRunStatus::Queued, "queued", "queued", kPill},
        {AutomationRunStatus::Running, "running", "running", kPill},
        {AutomationRunStatus::Cancelled, "cancelled", "cancelled", kPill},
        {AutomationRunStatus::Skipped, "skipped", "skipped", kPill},
    };
    for (const Case& c : cases) {
        ControlWorkbenchSystem r = record("sys_a");
        Automation a = automation("auto-1", "Job");
        a.last_run_status = c.status;
        r.automations = {a};
        const DesktopApp app = library_app({r});
        // Comparing with a one-element vector also proves that the chip appears exactly once.
        EXPECT_EQ(chip_styles(desktop::views::view_automation_library(app), c.english),
                  (std::vector<ui::ContainerStyle>{c.style}))
            << c.english;
        EXPECT_TRUE(has_text(desktop::views::view_automation_library(chinese(app)), c.chinese)) << c.chinese;
    }
}

TEST(AutomationLibrary, SubtitleEnablementTriggerAndBudget) {
    // The id has 28 characters and is shortened to its first 11, an ellipsis and its last 11:
    // "automation-…fier-000042". The short id "auto-2" is printed whole.
    Automation disabled = automation("automation-identifier-000042", "Disabled job", false);
    disabled.last_run_status = AutomationRunStatus::Failed;
    disabled.last_run_at = "2026-12-04T07:00:00Z";
    disabled.trigger = workspace::InboundMessage{"telegram", "report"};
    disabled.action = workspace::NotifyBinding{"tg", "hi"};
    disabled.consecutive_failures = 2;
    disabled.max_consecutive_failures = 3;
    Automation fresh = automation("auto-2", "Fresh job");
    // An empty time is not the same as no time. This card prints "auto-2 · " with nothing after
    // the dot, while the next one, whose time is never set, prints "Never run".
    fresh.last_run_at = "";
    Automation never = automation("auto-3", "Never job");
    ControlWorkbenchSystem r = record("sys_a");
    r.automations = {disabled, fresh, never};
    const DesktopApp app = library_app({r});
    Element tree = desktop::views::view_automation_library(app);
    // Being disabled does not hide the last result: the same card carries both warning chips.
    EXPECT_EQ(chip_styles(tree, "Disabled"), (std::vector<ui::ContainerStyle>{kWarning}));
    EXPECT_EQ(chip_styles(tree, "Last run failed"), (std::vector<ui::ContainerStyle>{kWarning}));
    EXPECT_EQ(chip_styles(tree, "Enabled"), (std::vector<ui::ContainerStyle>{kSuccess, kSuccess}));
    for (std::string_view text : {"automation-…fier-000042 · 2026-12-04T07:00:00Z", "inbound_message -> notify_binding",
                                  "2 / 3 consecutive failures", "auto-2 · ", "auto-3 · Never run", "0 / 5 consecutive failures"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    tree = desktop::views::view_automation_library(chinese(app));
    // The Chinese failure count is written "2/3" without the spaces of the English "2 / 3", and
    // the trigger and action names stay as they are.
    for (std::string_view text : {"自动化库", "可重复执行任务", "停用", "启用", "2/3 次连续失败", "auto-3 · 从未运行", "触发 / 动作",
                                  "失败预算", "inbound_message -> notify_binding"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

// An existing record without automations and a selected system without a record lead to different
// messages.
TEST(AutomationLibrary, Intros) {
    Element tree = desktop::views::view_automation_library(library_app({record("sys_a")}));
    EXPECT_TRUE(has_text(tree, "Automation library"));
    EXPECT_TRUE(has_text(tree, "No saved automations are defined for this system yet."));
    tree = desktop::views::view_automation_library(library_app({record("sys_a")}, "sys_b"));
    EXPECT_TRUE(has_text(tree, "No selected system is available."));
    tree = desktop::views::view_automation_library(chinese(library_app({record("sys_a")})));
    EXPECT_TRUE(has_text(tree, "这个系统还没有已保存的自动化定义。"));
}

}  // namespace library_cards_test
