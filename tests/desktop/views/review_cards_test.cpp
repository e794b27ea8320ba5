/*
 * Checks how agent lanes are graded for route and credentials, and how the approval inbox and the
 * review board turn a snapshot into pills, findings and buttons. Tests fill a DesktopSnapshot,
 * make an app from it, set drafts such as the language, and then build the view, in that order.
 * Lane grading feeds the board's auth gap count, and the board learns whether daily memory exists
 * from a callback passed in its view context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/lane_status.hpp"
#include "ui/testing.hpp"

namespace review_cards_test {

using desktop::AgentProfileSummary;
using desktop::ControlApproval;
using desktop::ControlSection;
using desktop::ControlTaskStatus;
using desktop::ControlWorkerStatus;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::SelectControlSection;
using desktop::SelectTab;
using desktop::Tab;
using desktop::views::Element;
using desktop::views::ViewContext;
using ui::testing::has_text;
using ui::testing::press;

// Shared by doctrine_complete() and the path check in review(); the two must agree, or daily
// memory would always be reported missing.
constexpr std::string_view kDailyRoot = "/ws/memory";

// Without further arguments the lane follows the main route. An absent provider or model differs
// from an empty string: the first falls back to the main route, the second leaves an override
// unresolved.
AgentProfileSummary lane(std::string id, std::string mode = "follow_main", std::optional<std::string> provider = {},
                         std::optional<std::string> model = {}) {
    AgentProfileSummary p = test_support::agent_profile(std::move(id), "Lane");
    p.mode_id = std::move(mode);
    p.provider = std::move(provider);
    p.model = std::move(model);
    return p;
}

// In each case exactly one of the three answers is true: the route is unresolved, or it resolves
// but lacks a key, or it resolves and has one.
TEST(FleetGrading, LanesResolveAgainstTheEditedDefaultsAndTheCredentialIndex) {
    struct Case {
        AgentProfileSummary lane;
        std::string edited_provider;
        bool unresolved, auth_gap, key_ready;
    };
    // Take "half": it overrides the model only, so its provider falls back to openai, which has no
    // key, giving an auth gap. "blank" has a provider made of spaces, which counts as present; it
    // stays unresolved even though the edited default is anthropic.
    const Case cases[] = {
        {lane("follows"), "", false, true, false},                                   // openai has no key
        {lane("edited"), " anthropic ", false, false, true},                         // the edit wins
        {lane("capital", "Override", "anthropic", "m"), "", false, true, false},     // not dedicated
        {lane("own", "override", "anthropic", "claude"), "", false, false, true},
        {lane("blank", "override", "  ", "claude"), "anthropic", true, false, false}, // present but blank
        {lane("half", "override", std::nullopt, "claude"), "", false, true, false},  // falls back per field
        {lane("nomodel", "override", "anthropic", ""), "", true, false, false},      // unresolved: no auth gap
    };
    for (const Case& c : cases) {
        // Only anthropic has a key, so a lane is ready exactly when its route resolves to that
        // provider.
        DesktopApp app = test_support::app_with_keys(DesktopSnapshot{}, {"anthropic"});
        // An empty draft leaves the default provider in force, as the "follows" case shows, while
        // " anthropic " is trimmed and replaces it.
        app.drafts.provider_draft = c.edited_provider;
        EXPECT_EQ(desktop::views::lane_route_unresolved(app, c.lane), c.unresolved) << c.lane.id;
        EXPECT_EQ(desktop::views::lane_has_auth_gap(app, c.lane), c.auth_gap) << c.lane.id;
        EXPECT_EQ(desktop::views::lane_key_ready(app, c.lane), c.key_ready) << c.lane.id;
    }
}

ControlApproval approval(std::string title, std::string task_title, std::string reason, Tab tab) {
    // Initialisers in braces are evaluated from left to right, so the id is built from title
    // before title is moved from; swapping these two would read a moved-from string. The reason
    // also comes before the task title here, the reverse of the parameter order.
    return ControlApproval{"id-" + title, std::move(title), std::move(reason), std::move(task_title), tab};
}

TEST(ApprovalInbox, EmptyListGivesTheIntro) {
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    EXPECT_TRUE(has_text(desktop::views::view_approval_inbox(app),
                         "Nothing is waiting on a human right now. The control plane is free to keep moving."));
    app.drafts.language_draft = "zh";
    const Element zh = desktop::views::view_approval_inbox(app);
    EXPECT_TRUE(has_text(zh, "审批收件箱"));
    // With nothing pending, the pill that asks for a human must be absent in addition to the intro
    // being shown.
    EXPECT_FALSE(has_text(zh, "需要人工"));
}

TEST(ApprovalInbox, EveryApprovalGetsACardWithItsTabButton) {
    DesktopSnapshot s;
    s.control.approvals.push_back(approval("Approval needed for Ship", "Ship",
                                           "Human approval is required before the next write/send step", Tab::Chat));
    s.control.approvals.push_back(approval("Dangerous execution override", "", "Allowed in settings", Tab::Security));
    // Brings the list to ten entries, enough to show that the inbox does not cut it short: "extra
    // 7" is the last one and must appear.
    for (int i = 0; i < 8; ++i) s.control.approvals.push_back(approval(fmt::format("extra {}", i), "t", "r", Tab::Channels));
    DesktopApp app = test_support::app_of(s);
    Element tree = desktop::views::view_approval_inbox(app);
    EXPECT_TRUE(has_text(tree, "Human required"));
    EXPECT_TRUE(has_text(tree, "Ship · Human approval is required before the next write/send step"));
    // An empty task title keeps its separator, so the text begins with " · ".
    EXPECT_TRUE(has_text(tree, " · Allowed in settings"));
    EXPECT_TRUE(has_text(tree, "extra 7"));
    // Two named approvals plus eight extras give ten buttons, so a card carries its tab button and
    // no other.
    EXPECT_EQ(ui::testing::all_of<ui::Button<DesktopMessage>>(tree).size(), 10u);
    EXPECT_EQ(press(tree, "Security"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Chat"), DesktopMessage(SelectTab{Tab::Chat}));
    // Only the button labels are translated; the messages they send still name the same tabs.
    app.drafts.language_draft = "zh";
    tree = desktop::views::view_approval_inbox(app);
    EXPECT_EQ(press(tree, "安全"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "接入"), DesktopMessage(SelectTab{Tab::Channels}));
}

// Replaces the file system check with a fixed answer: the callback says yes for the daily root
// alone, and only when daily_exists is set. The tests therefore need no files on disk.
Element review(const DesktopApp& app, bool daily_exists) {
    return desktop::views::view_review_board(
        app, ViewContext{0, [daily_exists](const std::string& path) { return daily_exists && path == kDailyRoot; }});
}

// Sets the flags of all three doctrine files. The daily memory root is merely a path here; whether
// it exists is decided by the callback in review().
DesktopSnapshot doctrine_complete() {
    DesktopSnapshot s;
    s.context.workspace_agents_exists = true;
    s.context.workspace_memory_exists = true;
    s.context.workspace_heartbeat_exists = true;
    s.context.workspace_daily_memory_root = std::string(kDailyRoot);
    return s;
}

// The 14-px finding titles in order (the card title is 14 px too and comes first).
std::vector<std::string> findings(const Element& tree) {
    std::vector<std::string> out;
    for (const ui::Text* t : ui::testing::all_of<ui::Text>(tree)) {
        if (t->props.size == 14.0f) out.push_back(t->props.content);
    }
    // Drops the card title, so at least one 14-px text must have been found: erasing at begin() of
    // an empty vector is undefined. A board without findings then yields an empty list.
    out.erase(out.begin());
    return out;
}

TEST(ReviewBoard, FreshWorkspaceShowsZeroPillsAndOnlyTheClearQueue) {
    const Element tree = review(test_support::app_with_keys(doctrine_complete()), true);
    for (std::string_view pill : {"0 approvals", "0 blocked", "0 route blockers", "0 auth gaps"}) {
        EXPECT_TRUE(has_text(tree, pill)) << pill;
    }
    EXPECT_TRUE(has_text(tree, "Queue clear"));
    // "Queue clear" is on the board yet is not among the findings, so it marks their absence and
    // is not counted as one.
    EXPECT_TRUE(findings(tree).empty());
    EXPECT_EQ(press(tree, "Agents"), DesktopMessage(SelectTab{Tab::Agents}));
    EXPECT_EQ(press(tree, "Channels"), DesktopMessage(SelectTab{Tab::Channels}));
    EXPECT_EQ(press(tree, "Security"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Memory"), DesktopMessage(SelectControlSection{ControlSection::Memory}));
}

TEST(ReviewBoard, MissingDailyMemoryAloneRaisesTheDoctrineItem) {
    const Element tree = review(test_support::app_with_keys(doctrine_complete()), false);
    EXPECT_EQ(findings(tree), (std::vector<std::string>{"Learning doctrine incomplete"}));
    EXPECT_TRUE(has_text(tree, "3 doctrine files present · daily memory missing"));
    EXPECT_FALSE(has_text(tree, "Queue clear"));
    EXPECT_EQ(press(tree, "Open memory"), DesktopMessage(SelectControlSection{ControlSection::Memory}));

    DesktopSnapshot s = doctrine_complete();
    // Now a file is missing while daily memory is ready. The item must still appear, with two
    // files counted, so either shortfall is enough to raise it.
    s.context.workspace_memory_exists = false;
    DesktopApp app = test_support::app_with_keys(s);
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(review(app, true), "当前有 2 个准则文件 · 日记忆 就绪"));
}

TEST(ReviewBoard, EveryFindingStacksInItsFixedOrderWithItsButton) {
    DesktopSnapshot s;  // no doctrine files
    s.context.workspace_daily_memory_root = std::string(kDailyRoot);
    s.control.approvals.push_back(approval("Dangerous execution override", "", "r", Tab::Security));
    // One task is blocked and two are verifying. The one awaiting approval enters neither count,
    // which keeps the expected numbers at 1 and 2.
    s.control.tasks.resize(4);
    s.control.tasks[0].status = ControlTaskStatus::Blocked;
    s.control.tasks[1].status = ControlTaskStatus::Verifying;
    s.control.tasks[2].status = ControlTaskStatus::Verifying;
    s.control.tasks[3].status = ControlTaskStatus::AwaitingApproval;
    // Blocked and NeedsAttention both count as needing attention, which makes two; Idle does not.
    // The blocked worker is also kept out of the "1 blocked" pill, which covers tasks.
    s.control.workers.resize(3);
    s.control.workers[0].status = ControlWorkerStatus::Blocked;
    s.control.workers[1].status = ControlWorkerStatus::NeedsAttention;
    s.control.workers[2].status = ControlWorkerStatus::Idle;
    // Only "needs_setup" makes a route blocker, so the disabled binding leaves the count at two.
    s.context.channel_bindings.resize(3);
    s.context.channel_bindings[0].status = "needs_setup";
    s.context.channel_bindings[1].status = "needs_setup";
    s.context.channel_bindings[2].status = "disabled";
    // Lane a follows openai, which has no key, and is the single auth gap. Lane b has its key.
    // Lane c is unresolved, so it counts neither as an auth gap nor among the two route blockers.
    s.context.agent_profiles = {lane("a"), lane("b", "override", "anthropic", "claude"), lane("c", "override", "", "")};
    const Element tree = review(test_support::app_with_keys(s, {"anthropic"}), true);
    EXPECT_EQ(findings(tree),
              (std::vector<std::string>{"Human approvals waiting", "Blocked delivery", "Workers need attention",
                                        "Route setup blockers", "Lane auth gaps", "Learning doctrine incomplete",
                                        "Verification backlog"}));
    for (std::string_view text :
         {"1 approvals", "1 blocked", "2 route blockers", "1 auth gaps", "1 tasks are paused until a human signs off.",
          "1 tasks need a route, policy, or human decision.", "2 workers are retrying, stalled, or unhealthy.",
          "2 ingress routes still need secrets, targets, or setup work.",
          "1 lanes have a provider route but still need a usable credential.",
          "0 doctrine files present · daily memory ready", "2 tasks are still proving completion instead of being accepted."}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_FALSE(has_text(tree, "Queue clear"));
    // The findings have different labels although three of them lead to the same Automations tab,
    // so each button can be pressed by name.
    const std::pair<std::string_view, DesktopMessage> buttons[] = {
        {"Open tasks", SelectTab{Tab::Automations}},
        {"Review board", SelectTab{Tab::Automations}},
        {"Inspect workers", SelectTab{Tab::Automations}},
        {"Open routes", SelectTab{Tab::Channels}},
        {"Open lanes", SelectTab{Tab::Agents}},
        {"Open memory", SelectControlSection{ControlSection::Memory}},
        {"Open evidence", SelectControlSection{ControlSection::Artifacts}},
    };
    for (const auto& [label, message] : buttons) EXPECT_EQ(press(tree, label), message) << label;
}

TEST(ReviewBoard, ChineseTextsAndAnOpenTasksPressKeepsTheSection) {
    DesktopSnapshot s = doctrine_complete();
    // With no tasks in this snapshot, the "1" in the waiting text can come only from the approvals
    // list.
    s.control.approvals.push_back(approval("x", "t", "r", Tab::Chat));
    DesktopApp app = test_support::app_with_keys(s);
    // Puts the app on the tab the button leads to, with a chosen section, so that the press below
    // selects a tab that is already open.
    app.update(SelectTab{Tab::Automations});
    app.update(SelectControlSection{ControlSection::Vault});
    app.drafts.language_draft = "zh";
    const Element tree = review(app, true);
    for (std::string_view text : {"升级看板", "审批 / 阻塞 / 鉴权缺口", "1 项审批", "等待人工审批",
                                  "1 个任务正在等待人工签字后才能继续。"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    const std::optional<DesktopMessage> open = press(tree, "打开任务");
    // The press must have produced a message before it is dereferenced and passed to update().
    ASSERT_TRUE(open);
    app.update(*open);
    EXPECT_EQ(app.selected_tab, Tab::Automations);
    // Selecting the tab again must not reset the section to a default, or the user would lose
    // their place.
    EXPECT_EQ(app.control_section, ControlSection::Vault);
}

}  // namespace review_cards_test
