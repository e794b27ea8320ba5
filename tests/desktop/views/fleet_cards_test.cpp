/*
 * Fills fleet snapshots by hand, renders the management plane and the dispatch panel from them,
 * and searches the element tree for texts, badge colours and button messages. Data runs one way:
 * app_with_keys turns a DesktopSnapshot and the list of providers holding keys into an app, and a
 * view function turns the app into a tree. A tree shows the app as it was when rendered, so tests
 * that switch language_draft render again before looking. Expected strings carry counts already
 * worked out, so a changed counting rule shows up as a missing text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "ui/style/palette.hpp"
#include "ui/testing.hpp"

namespace fleet_cards_test {

using desktop::AgentProfileSummary;
using desktop::ControlSection;
using desktop::ControlTaskStatus;
using desktop::ControlWorkerStatus;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::OpenPath;
using desktop::ReadinessCheck;
using desktop::ReadinessState;
using desktop::SelectControlSection;
using desktop::SelectTab;
using desktop::Tab;
using desktop::views::Element;
using test_support::session_row;
using ui::testing::has_text;
using ui::testing::press;

// The display name is the same for the lanes built here, so tests tell them apart by id. The model
// is set when a provider is passed at all, whatever it contains; without one the lane keeps the
// model agent_profile gave it.
AgentProfileSummary lane(std::string id, std::string mode = "follow_main", std::optional<std::string> provider = {}) {
    AgentProfileSummary p = test_support::agent_profile(std::move(id), "Lane");
    p.mode_id = std::move(mode);
    p.provider = provider;
    if (provider) p.model = "m";
    return p;
}

// Checks wording and tone together: the right words in the wrong palette colour fail, and a
// missing text gives false instead of a null dereference.
bool shows_badge(const Element& tree, std::string_view text, bool warning) {
    const ui::Text* t = ui::testing::find_text(tree, text);
    return t != nullptr && t->props.color == (warning ? ui::palette().warning_text : ui::palette().success_text);
}

TEST(ManagementPlane, NoProfilesAndNoRecordShowZeros) {
    DesktopSnapshot s;
    // No entry in workbench.systems carries this id, so the retained and automation figures have
    // no record to come from and must read 0.
    s.context.systems.emplace_back().id = "no-record";
    s.control.approvals.resize(2);
    s.control.workers.resize(1);
    // A Blocked worker counts as one that needs attention; it is not part of "0 blocked" in the
    // same line.
    s.control.workers[0].status = ControlWorkerStatus::Blocked;
    s.context.discovered_skills.resize(3);
    const Element tree = desktop::views::view_management_plane(test_support::app_with_keys(s));
    for (std::string_view text : {"Management plane", "0 lanes", "0 active", "0 routes ready",
                                  "0 active · 0 idle · 0 dedicated routes", "0 enabled · 0 ready · 0 send-only · 0 partial",
                                  "0 blocked · 2 approvals · 1 workers need attention",
                                  "0 retained · 0 verified · 3 skills · 0 automations",
                                  "0 doctrine files · 0 daily notes · 0 lane auth gaps · 0 route blockers"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // Two approvals and a blocked worker are pending, yet the badge stays in the success colour,
    // because neither enters the escalation sum.
    EXPECT_TRUE(shows_badge(tree, "Control stack stable", false));
}

TEST(ManagementPlane, StaffingRoutesEscalationsAndLearning) {
    DesktopSnapshot s;
    // Mode matching is case-sensitive. The "override" of writer makes the one dedicated route,
    // while "Override" on Capital does not, so its anthropic provider is ignored and it falls
    // under the keyless openai lanes.
    s.context.agent_profiles = {lane("main"), lane("writer", "override", "anthropic"), lane("Capital", "Override", "anthropic"),
                                lane("spare")};
    // A lane is active when a session names it: main counts once for its two sessions and writer
    // once, which leaves Capital and spare idle. The session of ghost, which has no profile, and
    // the one without an agent add no lane.
    s.sessions = {session_row("/s/1", "a", "main"), session_row("/s/2", "b", "main"), session_row("/s/3", "c", "ghost"),
                  session_row("/s/4", "d"), session_row("/s/5", "e", "writer")};
    // Three bindings are enabled, of which one is ready and one send-only. The one in needs_setup
    // is the single route blocker; the disabled one is not a blocker.
    s.context.channel_bindings.resize(4);
    s.context.channel_bindings[0].status = "ready";
    s.context.channel_bindings[0].enabled = true;
    s.context.channel_bindings[1].status = "send_only";
    s.context.channel_bindings[1].enabled = true;
    s.context.channel_bindings[2].status = "needs_setup";
    s.context.channel_bindings[2].enabled = true;
    s.context.channel_bindings[3].status = "disabled";
    s.control.tasks.resize(2);
    s.control.tasks[0].status = ControlTaskStatus::Blocked;
    s.control.artifacts.resize(2);
    s.context.systems.emplace_back().id = "sys";
    desktop::ControlWorkbenchSystem& record = s.workbench.systems.emplace_back();
    record.system_id = "sys";
    // Seven partitions but only one with entries, so "4 retained" proves that entries are counted,
    // not partitions. In the same way "1 automations" counts the enabled one of two.
    record.memory_partitions.resize(7);
    record.memory_partitions[1].entries.resize(4);
    record.automations.resize(2);
    record.automations[1].enabled = true;
    s.context.workspace_agents_exists = true;
    s.context.workspace_heartbeat_exists = true;
    s.context.workspace_daily_memory_note_count = 12;
    DesktopApp app = test_support::app_with_keys(s, {"anthropic"});
    Element tree = desktop::views::view_management_plane(app);
    // openai lanes main, Capital and spare lack a key: 3 auth gaps; 1 needs setup; 1 blocked task.
    for (std::string_view text : {"4 lanes", "2 active", "1 routes ready", "2 active · 2 idle · 1 dedicated routes",
                                  "3 enabled · 1 ready · 1 send-only · 0 partial",
                                  "4 retained · 2 verified · 0 skills · 1 automations",
                                  "2 doctrine files · 12 daily notes · 3 lane auth gaps · 1 route blockers"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // The sum is 3 auth gaps + 1 route blocker + 1 blocked task = 5, and a sum above zero replaces
    // the stable badge with one in the warning colour.
    EXPECT_TRUE(shows_badge(tree, "5 escalations", true));
    EXPECT_EQ(press(tree, "Agents"), DesktopMessage(SelectTab{Tab::Agents}));
    EXPECT_EQ(press(tree, "Channels"), DesktopMessage(SelectTab{Tab::Channels}));
    EXPECT_EQ(press(tree, "Security"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Skills"), DesktopMessage(SelectTab{Tab::Skills}));
    // Memory is a control section, not a tab, so its button sends another message type than the
    // four above.
    EXPECT_EQ(press(tree, "Memory"), DesktopMessage(SelectControlSection{ControlSection::Memory}));

    // The language is read from the draft while rendering, so the view has to be built again. The
    // counts must match the English ones, since the snapshot is unchanged.
    app.drafts.language_draft = "zh";
    tree = desktop::views::view_management_plane(app);
    for (std::string_view text : {"管理平面", "编组 / 治理 / 升级 / 学习", "4 条分工", "5 项升级处理",
                                  "2 条活跃 · 2 条待命 · 1 条独立路由", "提示词 -> Agent -> 编排 -> 管理"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(press(tree, "渠道"), DesktopMessage(SelectTab{Tab::Channels}));
}

Element dispatch(const DesktopApp& app) { return desktop::views::view_posture_readiness(app); }

TEST(PostureReadiness, EmptyPlaneIsBalancedWithZeroReserve) {
    DesktopSnapshot s;
    // There are no systems in this snapshot, so the label falls back to the bare active_system_id.
    s.context.active_system_id = "fallback-id";
    const Element tree = dispatch(test_support::app_with_keys(s));
    for (std::string_view text : {"Dispatch control", "0 running", "0 blocked", "0 approvals", "0 verifying",
                                  "0 running · 0 blocked · 0 readiness warnings", "0 idle ready lanes · 0 active lanes",
                                  "0 auth gaps · 0 route gaps · 0 blocked bindings",
                                  "0 verified · 0 verifying · 0 hard blockers", "0 total · 0 need intervention",
                                  "fallback-id", "No explicit readiness checks are published yet.",
                                  "Dispatch pressure is balanced. Keep the current route policy and let evidence "
                                  "accumulation drive the next promotion."}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // Zero reserve alone is no warning: with nothing waiting or running the badge keeps the
    // success colour.
    EXPECT_TRUE(shows_badge(tree, "0 reserve", false));
}

// Rules in order: approvals, blocked tasks with gaps, workers needing help, idle ready lanes, no
// reserve, balanced. The first two cases also satisfy the worker rule, so they pin the order as
// well as the wording.
TEST(PostureReadiness, RecommendationFollowsTheFirstRuleThatHolds) {
    struct Case {
        std::string name;
        int approvals, blocked, running, attention_workers;
        std::vector<AgentProfileSummary> lanes;
        std::vector<desktop::SessionRow> sessions;
        std::string expected;
    };
    const std::string rule4 =
        "2 idle ready lanes are available. New work can be shifted away from the currently loaded lanes.";
    const std::string rule6 =
        "Dispatch pressure is balanced. Keep the current route policy and let evidence accumulation drive the next "
        "promotion.";
    // Idle lanes are offered when running >= max(active lanes, 1). With k1 and k2 idle, 0 running
    // fails against 1, 1 running with no active lane passes, and 1 running against the active x
    // and y fails, 1 < 2; both failures end at the balanced text. In the gaps case, a lacks a key
    // and is the auth gap, and b is the route gap.
    const std::vector<Case> cases = {
        {"approval", 1, 1, 0, 1, {}, {}, "1 approvals are pausing dispatch. Human sign-off is the current bottleneck."},
        {"blocked with gaps", 0, 2, 0, 1, {lane("a"), lane("b", "override", "")}, {},
         "2 blocked tasks are tied to 1 auth gaps and 1 route gaps. Fix staffing routes before adding more work."},
        {"blocked without gaps", 0, 2, 0, 1, {}, {},
         "1 workers need intervention. Stabilize retries and heartbeat before expanding throughput."},
        {"idle ready, nothing running", 0, 0, 0, 0, {lane("k1", "override", "anthropic"), lane("k2", "override", "anthropic")}, {}, rule6},
        {"idle ready, one running", 0, 0, 1, 0, {lane("k1", "override", "anthropic"), lane("k2", "override", "anthropic")}, {}, rule4},
        {"running below the active lanes", 0, 0, 1, 0,
         {lane("k1", "override", "anthropic"), lane("k2", "override", "anthropic"), lane("x", "override", "anthropic"),
          lane("y", "override", "anthropic")},
         {session_row("/s/x", "x", "x"), session_row("/s/y", "y", "y")},
         rule6},
        {"no reserve", 0, 0, 2, 0, {lane("a")}, {},
         "There is no ready reserve capacity right now. Dispatch is running hot and should stay selective."},
    };
    // A fresh snapshot per case keeps counts from carrying over. Only anthropic has a key, which
    // makes k1, k2, x and y ready but not a.
    for (const Case& c : cases) {
        DesktopSnapshot s;
        s.control.approvals.resize(static_cast<std::size_t>(c.approvals));
        for (int i = 0; i < c.blocked; ++i) s.control.tasks.emplace_back().status = ControlTaskStatus::Blocked;
        for (int i = 0; i < c.running; ++i) s.control.tasks.emplace_back().status = ControlTaskStatus::Running;
        for (int i = 0; i < c.attention_workers; ++i) s.control.workers.emplace_back().status = ControlWorkerStatus::NeedsAttention;
        s.context.agent_profiles = c.lanes;
        s.sessions = c.sessions;
        const Element tree = dispatch(test_support::app_with_keys(s, {"anthropic"}));
        EXPECT_TRUE(has_text(tree, c.expected)) << c.name;
    }
}

TEST(PostureReadiness, IdleReadyLanesAreOfferedWhenRunningCoversTheActiveLanes) {
    // Two keyed idle lanes, one keyless active lane, one running task: running >= max(1, 1).
    DesktopSnapshot s;
    // busy follows the main route, which has no key here, so it is the one auth gap; its session
    // makes it the one active lane.
    s.context.agent_profiles = {lane("k1", "override", "anthropic"), lane("k2", "override", "anthropic"), lane("busy")};
    s.sessions = {session_row("/s/b", "b", "busy")};
    s.control.tasks.emplace_back().status = ControlTaskStatus::Running;
    const Element tree = dispatch(test_support::app_with_keys(s, {"anthropic"}));
    EXPECT_TRUE(has_text(tree, "2 idle ready lanes · 1 active lanes"));
    EXPECT_TRUE(has_text(tree, "1 auth gaps · 0 route gaps · 0 blocked bindings"));
    EXPECT_TRUE(has_text(tree, "2 idle ready lanes are available. New work can be shifted away from the currently loaded lanes."));
    EXPECT_TRUE(shows_badge(tree, "2 reserve", false));
}

TEST(PostureReadiness, OneApprovalIsAnInterventionWithoutSingular) {
    DesktopSnapshot s;
    s.control.approvals.resize(1);
    DesktopApp app = test_support::app_with_keys(s);
    // A pending approval switches the badge from reserve to interventions and to the warning
    // colour.
    EXPECT_TRUE(shows_badge(dispatch(app), "1 interventions", true));
    app.drafts.language_draft = "zh";
    const Element zh = dispatch(app);
    EXPECT_TRUE(shows_badge(zh, "1 项需要干预", true));
    EXPECT_TRUE(has_text(zh, "1 项审批正在暂停分发，当前瓶颈是人工签字。"));
    EXPECT_TRUE(has_text(zh, "分发控制"));
}

TEST(PostureReadiness, ListsFourChecksButCountsThemAll) {
    DesktopSnapshot s;
    const ReadinessState states[] = {ReadinessState::Ready, ReadinessState::Attention, ReadinessState::Blocked,
                                     ReadinessState::Ready, ReadinessState::Attention, ReadinessState::Blocked};
    // Six checks run twice through the three states. The list stops after check 3, but the totals
    // cover all six: checks 1 and 4 are the 2 warnings, 2 and 5 the 2 hard blockers.
    for (int i = 0; i < 6; ++i) {
        s.control.readiness.push_back(ReadinessCheck{fmt::format("check {}", i), fmt::format("detail {}", i), states[i],
                                                     i == 1 ? Tab::Security : Tab::Channels});
    }
    s.control.tasks.emplace_back().status = ControlTaskStatus::Verifying;
    // "1 verified" comes from this artifact and "1 verifying" from the task above, two separate
    // lists.
    s.control.artifacts.resize(1);
    s.context.artifact_library_path = "/ws/.kivo/artifacts";
    const Element tree = dispatch(test_support::app_with_keys(s));
    EXPECT_TRUE(has_text(tree, "check 3"));
    EXPECT_TRUE(has_text(tree, "detail 3"));
    EXPECT_FALSE(has_text(tree, "check 4"));
    EXPECT_TRUE(has_text(tree, "0 running · 0 blocked · 2 readiness warnings"));
    EXPECT_TRUE(has_text(tree, "1 verified · 1 verifying · 2 hard blockers"));
    for (std::string_view label : {"Ready", "Attention", "Blocked"}) EXPECT_TRUE(has_text(tree, label)) << label;
    EXPECT_EQ(press(tree, "Security"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Agents"), DesktopMessage(SelectTab{Tab::Agents}));
    EXPECT_EQ(press(tree, "Open evidence"), DesktopMessage(OpenPath{"/ws/.kivo/artifacts"}));
    EXPECT_EQ(press(tree, "Control state"), DesktopMessage(OpenPath{""}));
}

TEST(PostureReadiness, ActiveSystemLabelPrefersTheActiveSystemAndShortensItsId) {
    DesktopSnapshot s;
    s.context.systems.resize(2);
    s.context.systems[0].id = "first";
    s.context.systems[0].name = "First";
    s.context.systems[1].id = "system-with-a-rather-long-identifier";
    s.context.systems[1].name = "Second";
    s.context.systems[1].is_active = true;
    // The expected value uses the same helper, so this pins the separator and the limit of 20, not
    // how truncate_middle cuts.
    EXPECT_TRUE(has_text(dispatch(test_support::app_with_keys(s)),
                         "Second · " + desktop::truncate_middle("system-with-a-rather-long-identifier", 20)));
    s.context.systems[1].is_active = false;
    // With none active the first system is taken, and its short id appears whole.
    EXPECT_TRUE(has_text(dispatch(test_support::app_with_keys(s)), "First · first"));
}

}  // namespace fleet_cards_test
