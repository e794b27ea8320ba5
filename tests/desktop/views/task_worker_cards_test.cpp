/*
 * Checks the task board and the worker lanes, two views that draw cards from the control part of a
 * snapshot. The task and worker helpers build records whose texts contain their id, so a string
 * found in the tree points to one card. Style checks read font sizes, button kinds and colours
 * straight from the elements. Most tests stop at the message of a button, while the last one feeds
 * the message back into the app and looks at the resulting state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "ui/style/palette.hpp"
#include "ui/testing.hpp"

namespace task_worker_cards_test {

using desktop::ControlTask;
using desktop::ControlTaskStatus;
using desktop::ControlWorker;
using desktop::ControlWorkerStatus;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::views::Element;
using desktop::views::ViewContext;
using ui::testing::has_text;
using ui::testing::press;

// A fixed clock in milliseconds that board passes to the view, so the age in a task's meta line is
// the same on each run.
constexpr std::int64_t kNow = 1'800'000'000'000;

Element board(const DesktopApp& app) { return desktop::views::view_task_board(app, ViewContext{kNow, {}}); }

// Leaves blocked_reason, status and artifact_count at their defaults; tests that need them set
// them afterwards. The session and workspace paths contain the id, so the message of a button
// shows which task it came from.
ControlTask task(std::string id, std::string workspace = "proj") {
    ControlTask t;
    t.id = id;
    t.title = "Task " + id;
    t.workspace = std::move(workspace);
    t.runtime_label = "rpc";
    t.owner = "owner-" + id;
    t.priority = "P1";
    t.next_action = "next " + id;
    t.acceptance_criteria = "accept " + id;
    t.session_path = "/s/" + id + ".jsonl";
    t.workspace_path = "/w/" + id;
    // Five minutes is 5 * 60,000 = 300,000 ms, which appears in the meta line as "5 分钟前".
    t.updated_at_ms = kNow - 5 * 60'000;
    return t;
}

// Titles carry no marker of their own, so they are recognised by font size: 15 on the task board
// and 14 in the worker lanes. Changing those sizes in the views means changing the callers here.
std::vector<std::string> titles_of_size(const Element& tree, float size) {
    std::vector<std::string> out;
    for (const ui::Text* t : ui::testing::all_of<ui::Text>(tree)) {
        // Exact comparison of floats works because small whole numbers such as 14 and 15 are
        // represented exactly.
        if (t->props.size == size) out.push_back(t->props.content);
    }
    return out;
}

// The style of every button labelled `label`, in tree order.
std::vector<std::uint8_t> button_kinds(const Element& tree, std::string_view label) {
    std::vector<std::uint8_t> kinds;
    for (const auto* b : ui::testing::all_of<ui::Button<DesktopMessage>>(tree)) {
        // A button holds its label somewhere inside its content element, so the content is
        // searched rather than the button itself.
        if (ui::testing::find_text(*b->content, label) != nullptr) kinds.push_back(b->props.style.kind);
    }
    return kinds;
}

TEST(TaskBoard, NoTasksGivesTheIntroInBothLanguages) {
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    Element tree = board(app);
    EXPECT_TRUE(has_text(tree, "Task board"));
    EXPECT_TRUE(has_text(tree, "No live tasks are visible yet. Start or resume a thread to populate the control board."));
    // The heading of the filled board must be gone, which shows that the intro takes its place.
    EXPECT_FALSE(has_text(tree, "Goal / Task / Run"));
    app.drafts.language_draft = "zh";
    EXPECT_TRUE(has_text(board(app), "当前还没有可见的活跃任务。先开始或恢复一个线程，再回来查看控制台。"));
}

TEST(TaskBoard, ShowsTheFirstSixTasksWithMetaPillsAndMessages) {
    DesktopSnapshot s;
    // One task more than the board draws, so the seventh proves the limit: "next t7" must not be
    // found.
    for (int i = 1; i <= 7; ++i) s.control.tasks.push_back(task(fmt::format("t{}", i)));
    s.control.tasks[0].artifact_count = 3;
    s.control.tasks[0].status = ControlTaskStatus::AwaitingApproval;
    DesktopApp app = test_support::app_of(s);
    const Element tree = board(app);
    // The comparison covers the order as well as the number of titles, so tasks have to appear in
    // snapshot order.
    EXPECT_EQ(titles_of_size(tree, 15),
              (std::vector<std::string>{"Task t1", "Task t2", "Task t3", "Task t4", "Task t5", "Task t6"}));
    EXPECT_TRUE(has_text(tree, "Goal / Task / Run"));
    EXPECT_TRUE(has_text(tree, "proj · rpc · 5 分钟前"));
    EXPECT_TRUE(has_text(tree, "Awaiting approval"));
    EXPECT_TRUE(has_text(tree, "owner-t1"));
    EXPECT_TRUE(has_text(tree, "3 artifacts"));
    EXPECT_TRUE(has_text(tree, "next t1"));
    EXPECT_FALSE(has_text(tree, "next t7"));
    // Six cards have a button with this label, and the press yields the message of the first one,
    // task t1.
    EXPECT_EQ(press(tree, "Open thread"), DesktopMessage(desktop::SelectSession{"/s/t1.jsonl"}));
    EXPECT_EQ(press(tree, "Open folder"), DesktopMessage(desktop::OpenPath{"/w/t1"}));

    app.drafts.language_draft = "zh-CN";
    const Element zh = board(app);
    EXPECT_TRUE(has_text(zh, "待审批"));
    EXPECT_TRUE(has_text(zh, "3 份证据"));
    EXPECT_TRUE(has_text(zh, "目标 / 任务 / 运行"));
    EXPECT_EQ(press(zh, "打开线程"), DesktopMessage(desktop::SelectSession{"/s/t1.jsonl"}));
}

TEST(TaskBoard, BlockedReasonReplacesAcceptanceEvenWhenEmpty) {
    DesktopSnapshot s;
    s.control.tasks = {task("a"), task("b"), task("c")};
    s.control.tasks[0].blocked_reason = "needs a key";
    // The reason is optional, and an empty string counts as present. Task b therefore shows the
    // heading "Blocked reason" with nothing under it, and its acceptance text is hidden.
    s.control.tasks[1].blocked_reason = "";
    // An empty acceptance text does not remove its heading. Tasks a and b are headed "Blocked
    // reason" and c is headed "Acceptance", hence the counts of 2 and 1.
    s.control.tasks[2].acceptance_criteria = "";
    const Element tree = board(test_support::app_of(s));
    const std::vector<std::string> texts = ui::testing::texts(tree);
    // Counts texts that are equal to the heading as a whole, since finding it once would not tell
    // how many cards show it.
    const auto count = [&](std::string_view text) { return std::ranges::count(texts, std::string(text)); };
    EXPECT_EQ(count("Blocked reason"), 2);
    EXPECT_EQ(count("Acceptance"), 1);
    EXPECT_TRUE(has_text(tree, "needs a key"));
    EXPECT_FALSE(has_text(tree, "accept a"));
    EXPECT_FALSE(has_text(tree, "accept b"));
}

TEST(TaskBoard, OnlyTheSelectedThreadIsAccented) {
    DesktopSnapshot s;
    s.control.tasks = {task("a"), task("b"), task("c")};
    DesktopApp app = test_support::app_of(s);
    // Clears whatever selection the app may start with, so the first check sees no selected
    // thread.
    app.selected_session.reset();
    EXPECT_EQ(button_kinds(board(app), "Open thread"), (std::vector<std::uint8_t>{1, 1, 1}));
    app.selected_session = "/s/b.jsonl";
    // Selecting the session path of task b turns its button from kind 1 to kind 0, and the other
    // two stay at 1. The folder buttons keep kind 2 whatever is selected.
    EXPECT_EQ(button_kinds(board(app), "Open thread"), (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(button_kinds(board(app), "Open folder"), (std::vector<std::uint8_t>{2, 2, 2}));
}

TEST(TaskBoard, CurrentWorkspaceComparesFolderNamesOnly) {
    DesktopSnapshot s;
    // Only the last folder name, "proj", matters. Tasks a and c have that workspace name and are
    // both marked, although c's workspace path lies somewhere else entirely. Task b is not marked,
    // which gives 2.
    s.context.cwd = "/home/me/proj";
    s.control.tasks = {task("a", "proj"), task("b", "other"), task("c", "proj")};
    s.control.tasks[2].workspace_path = "/elsewhere/proj";
    const std::vector<std::string> texts = ui::testing::texts(board(test_support::app_of(s)));
    EXPECT_EQ(std::ranges::count(texts, std::string("Current workspace")), 2);
}

TEST(TaskBoard, EmptySessionPathStillSelectsIt) {
    DesktopSnapshot s;
    s.control.tasks = {task("a")};
    s.control.tasks[0].session_path.clear();
    s.control.tasks[0].workspace_path.clear();
    const Element tree = board(test_support::app_of(s));
    // Empty paths are passed on in the messages; the buttons are neither hidden nor left without
    // an action.
    EXPECT_EQ(press(tree, "Open thread"), DesktopMessage(desktop::SelectSession{""}));
    EXPECT_EQ(press(tree, "Open folder"), DesktopMessage(desktop::OpenPath{""}));
}

TEST(TaskStatusLabel, EveryStatusHasBothNames) {
    // A list of status values with their English and Chinese names. Nothing ties it to the enum,
    // so a status added later is tested only once it gets a row here.
    const std::pair<ControlTaskStatus, std::pair<std::string_view, std::string_view>> cases[] = {
        {ControlTaskStatus::Intake, {"Intake", "接入中"}},         {ControlTaskStatus::Clarifying, {"Clarifying", "澄清中"}},
        {ControlTaskStatus::Planned, {"Planned", "已计划"}},       {ControlTaskStatus::Ready, {"Ready", "待执行"}},
        {ControlTaskStatus::Running, {"Running", "执行中"}},       {ControlTaskStatus::AwaitingApproval, {"Awaiting approval", "待审批"}},
        {ControlTaskStatus::Blocked, {"Blocked", "已阻塞"}},       {ControlTaskStatus::Verifying, {"Verifying", "验证中"}},
        {ControlTaskStatus::Completed, {"Completed", "已完成"}},   {ControlTaskStatus::Failed, {"Failed", "失败"}},
        {ControlTaskStatus::Archived, {"Archived", "已归档"}},
    };
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    for (const auto& [status, names] : cases) {
        app.drafts.language_draft = "en";
        EXPECT_EQ(desktop::views::task_status_label(app, status), names.first);
        app.drafts.language_draft = "zh";
        EXPECT_EQ(desktop::views::task_status_label(app, status), names.second);
    }
}

// By default a worker is at attempt 0 of 3, which is not near the retry limit. The heartbeat label
// is a ready-made string, so unlike the task board the lanes need no clock.
ControlWorker worker(std::string id, ControlWorkerStatus status, std::uint64_t attempt = 0, std::uint64_t max = 3) {
    ControlWorker w;
    w.id = id;
    w.agent_name = "Agent " + id;
    w.runtime_label = "rpc";
    w.heartbeat_label = "2 分钟前";
    w.status = status;
    w.task_title = "task of " + id;
    w.attempt_count = attempt;
    w.max_attempts = max;
    w.reflection = "reflect " + id;
    return w;
}

Element lanes(const DesktopApp& app) { return desktop::views::view_worker_lanes(app); }

TEST(WorkerLanes, NoWorkersGivesTheIntro) {
    const Element tree = lanes(test_support::app_of(DesktopSnapshot{}));
    EXPECT_TRUE(has_text(tree, "Worker lanes"));
    EXPECT_TRUE(has_text(tree, "No worker lanes are visible yet. Once managed tasks start executing, heartbeat and "
                               "retry state will appear here."));
    EXPECT_FALSE(has_text(tree, "Capacity + heartbeat"));
}

TEST(WorkerLanes, QueuePostureAndBadgeFollowTheFirstRuleThatHolds) {
    using S = ControlWorkerStatus;
    // One row of the queue rules: the workers, the sentence expected for them, the badge text, and
    // whether the badge has the warning colour.
    struct Case {
        std::vector<ControlWorker> workers;
        std::string sentence;
        std::string badge;
        bool warning;
    };
    // The first rule that holds supplies the sentence. In the first row one blocked worker
    // outranks two that need attention, so the sentence counts 1 while the badge adds them up to
    // 3. Two idle workers lead to the rebalancing advice when one is running beside them, but not
    // when they are alone, as the third and fourth rows show.
    const std::vector<Case> cases = {
        {{worker("a", S::Blocked), worker("b", S::NeedsAttention), worker("c", S::NeedsAttention)},
         "1 workers are blocked. Clear lane policy or runtime failures before scaling further.",
         "3 intervention",
         true},
        {{worker("a", S::NeedsAttention), worker("b", S::Idle), worker("c", S::Running)},
         "1 workers are drifting. Review heartbeat and retry loops now.",
         "1 intervention",
         true},
        {{worker("a", S::Idle), worker("b", S::Idle), worker("c", S::Running)},
         "2 workers are standing by while 1 are active. There is room to rebalance new work.",
         "0 near retry limit",
         false},
        {{worker("a", S::Idle), worker("b", S::Idle)},
         "Worker supply is roughly aligned with the current managed workload.",
         "0 near retry limit",
         false},
        {{worker("a", S::Healthy, 2, 3), worker("b", S::Running, 1, 3), worker("c", S::Healthy, 0, 0),
          worker("d", S::Healthy, 9, 3)},
         "Worker supply is roughly aligned with the current managed workload.",
         "3 near retry limit",
         false},
    };
    for (const Case& c : cases) {
        DesktopSnapshot s;
        s.control.workers = c.workers;
        const Element tree = lanes(test_support::app_of(s));
        EXPECT_TRUE(has_text(tree, c.sentence)) << c.sentence;
        const ui::Text* badge = ui::testing::find_text(tree, c.badge);
        // Ends the test if the badge is missing, because the next line reads its colour through
        // the pointer.
        ASSERT_NE(badge, nullptr) << c.badge;
        EXPECT_EQ(badge->props.color, c.warning ? ui::palette().warning_text : ui::palette().success_text) << c.badge;
    }
}

TEST(WorkerLanes, CountsEveryWorkerButCardsOnlyTheFirstSix) {
    DesktopSnapshot s;
    // Nine running workers give "9 running", while cards end with w5. The limit applies to the
    // drawing and not to the counting.
    for (int i = 0; i < 9; ++i) s.control.workers.push_back(worker(fmt::format("w{}", i), ControlWorkerStatus::Running, 1, 5));
    // With an empty heartbeat label the separator stays, so the meta line ends in "rpc · " with a
    // trailing space.
    s.control.workers[0].heartbeat_label.clear();
    DesktopApp app = test_support::app_of(s);
    Element tree = lanes(app);
    EXPECT_TRUE(has_text(tree, "9 running"));
    EXPECT_TRUE(has_text(tree, "0 healthy"));
    EXPECT_TRUE(has_text(tree, "0 idle"));
    EXPECT_EQ(titles_of_size(tree, 14).size(), 6u + 1u);  // six cards and the card title
    EXPECT_TRUE(has_text(tree, "Agent w5"));
    EXPECT_FALSE(has_text(tree, "Agent w6"));
    EXPECT_TRUE(has_text(tree, "rpc · "));
    EXPECT_TRUE(has_text(tree, "1/5"));
    EXPECT_TRUE(has_text(tree, "reflect w0"));
    EXPECT_TRUE(has_text(tree, "task of w0"));
    // The message carries the worker's id, not its displayed name "Agent w0".
    EXPECT_EQ(press(tree, "Open worker lane"), DesktopMessage(desktop::SelectSessionAgentLane{"w0"}));

    // An uppercase language code is accepted too.
    app.drafts.language_draft = "ZH";
    tree = lanes(app);
    for (std::string_view text : {"Worker 分工", "容量 + 心跳", "9 个执行中", "运行中", "队列姿态", "尝试", "反思"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(press(tree, "打开角色"), DesktopMessage(desktop::SelectSessionAgentLane{"w0"}));
}

TEST(WorkerLanes, OpeningALaneWithoutSessionsSelectsNoSession) {
    DesktopSnapshot s;
    s.control.workers = {worker("lonely", ControlWorkerStatus::Idle)};
    s.sessions = {test_support::session_row("/s/a.jsonl", "A", "other")};
    DesktopApp app = test_support::app_of(s);
    // Selects a session first, so that there is a selection for the lane message to clear. Without
    // it the final check could pass without the message having done anything.
    app.update(desktop::SelectSession{"/s/a.jsonl"});
    const std::optional<DesktopMessage> message = press(lanes(app), "Open worker lane");
    // The message is optional and is dereferenced below, so an absent one has to end the test
    // here.
    ASSERT_TRUE(message);
    app.update(*message);
    // The worker "lonely" has no session to open. The old selection must not remain, as it would
    // show another agent's thread, and the app still moves to the chat tab.
    EXPECT_FALSE(app.selected_session.has_value());
    EXPECT_EQ(app.selected_tab, desktop::Tab::Chat);
}

}  // namespace task_worker_cards_test
