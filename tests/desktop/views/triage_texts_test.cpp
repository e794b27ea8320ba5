/*
 * Checks the wording of the triage texts: the severity chip and the one-sentence detail for each
 * driver. A test builds a snapshot, wraps it in an app and asks for the text of a named driver, so
 * the sentence can be checked without that driver having been picked as the current problem.
 * Numbers in the sentences are derived from the snapshot, the credentials and, for the daily log,
 * a folder probe carried by the view context. The probe is replaced by a stub here, so results do
 * not depend on a real daily folder.
 */
#include <gtest/gtest.h>

#include "desktop/views/triage_texts.hpp"
#include "health_fixture.hpp"

namespace triage_texts_test {

using namespace desktop;
using namespace desktop::views;
using health_fixture::badge_tone;
using health_fixture::chinese;
using test_support::agent_profile;
using test_support::app_of;
using D = TriageDriver;

class TriageTexts : public test_support::KivoTree {
protected:
    // Builds a context whose folder probe gives a fixed answer. The answer is captured by value,
    // but asked is a captured pointer, so the string behind it must outlive every call of the
    // probe. Passing no pointer skips the recording.
    static ViewContext folders(bool exists, std::string* asked = nullptr) {
        ViewContext context;
        context.folder_exists = [exists, asked](const std::string& path) {
            if (asked != nullptr) *asked = path;
            return exists;
        };
        return context;
    }
};

TEST_F(TriageTexts, SeverityChipIsGreenOnlyWhenHealthy) {
    struct Case {
        TriageSeverity severity;
        const char* english;
        const char* chinese;
        // Four severities share two tones: Healthy has 1 and the other three have 2, so the words
        // alone tell Strained from Critical.
        std::uint8_t tone;
    } cases[] = {
        {TriageSeverity::Healthy, "Control plane · Healthy", "控制面 · 健康", 1},
        {TriageSeverity::Strained, "Control plane · Strained", "控制面 · 偏紧", 2},
        {TriageSeverity::Blocked, "Control plane · Blocked", "控制面 · 阻塞", 2},
        {TriageSeverity::Critical, "Control plane · Critical", "控制面 · 严重", 2},
    };
    const DesktopApp en = app_of({});
    const DesktopApp zh = chinese(app_of({}));
    for (const Case& c : cases) {
        EXPECT_EQ(badge_tone(control_plane_health_label(en, c.severity), c.english), c.tone) << c.english;
        EXPECT_EQ(badge_tone(control_plane_health_label(zh, c.severity), c.chinese), c.tone) << c.chinese;
    }
}

TEST_F(TriageTexts, EmptySnapshotQuotesZeroEverywhere) {
    const DesktopApp app = app_of({});
    // The probe reports no folder, which selects the daily learning sentence about a folder not
    // yet created.
    const ViewContext none = folders(false);
    // The details are quoted as asked, even where the driver does not fit the state: an untouched
    // snapshot has a Healthy heartbeat, and the degraded sentence simply inserts that word. The
    // doctrine count is the exception to the zeros, since it counts absent files and all three are
    // absent by default.
    struct Case {
        D driver;
        const char* english;
    } cases[] = {
        {D::Nominal, "Lanes, routes, memory, and evidence are aligned."},
        {D::HeartbeatBlocked, "Bridge or RPC is still active without a healthy desktop runtime heartbeat."},
        {D::GatewayInvalid, "The gateway endpoint, auth mode, or policy is invalid."},
        {D::NetworkOffline, "The network is offline, so live provider traffic is not dependable."},
        {D::HeartbeatDegraded, "Runtime heartbeat is Healthy and should be stabilized before scaling load."},
        {D::BlockedTasks, "0 tasks are hard-blocked and need structured recovery."},
        {D::ReadinessBlocked, "0 readiness checks are blocked."},
        {D::ReadinessAttention, "0 readiness checks still need tuning."},
        {D::AuthGaps, "0 lanes have a route but no working auth yet."},
        {D::RouteGaps, "0 lanes are missing a provider or model route."},
        {D::ChannelBlockers, "0 external routes still need setup or validation."},
        {D::ApprovalsWaiting, "0 tasks are paused for human approval."},
        {D::WorkersNeedAttention, "0 workers need intervention or retry supervision."},
        {D::DoctrineIncomplete, "3 durable doctrine files are still missing."},
        {D::DailyLearningMissing, "The daily learning log folder has not been created yet."},
    };
    for (const Case& c : cases) EXPECT_EQ(triage_driver_detail(app, none, c.driver), c.english);
    EXPECT_EQ(triage_driver_detail(chinese(app), none, D::ApprovalsWaiting), "0 项任务正在等待人工审批。");
}

TEST_F(TriageTexts, CountsComeFromTheSnapshot) {
    DesktopSnapshot s;
    auto task = [](ControlTaskStatus status) {
        ControlTask t;
        t.status = status;
        return t;
    };
    // Two of the four tasks are Blocked, and the one awaiting approval does not add to that
    // number. It is the single such task, next to a single approval entry further down, in line
    // with the 1 expected for waiting approvals.
    s.control.tasks = {task(ControlTaskStatus::Blocked), task(ControlTaskStatus::AwaitingApproval),
                       task(ControlTaskStatus::Blocked), task(ControlTaskStatus::Running)};
    // Blocked and Attention are counted apart, giving 1 and 2; the Ready check adds to neither.
    s.control.readiness = {{"a", "", ReadinessState::Blocked, Tab::Chat},
                           {"b", "", ReadinessState::Attention, Tab::Chat},
                           {"c", "", ReadinessState::Attention, Tab::Chat},
                           {"d", "", ReadinessState::Ready, Tab::Chat}};
    auto worker = [](ControlWorkerStatus status) {
        ControlWorker w;
        w.status = status;
        return w;
    };
    // Here two states count together: NeedsAttention and Blocked make 2, while Idle and Running
    // are left out.
    s.control.workers = {worker(ControlWorkerStatus::NeedsAttention), worker(ControlWorkerStatus::Blocked),
                         worker(ControlWorkerStatus::Idle), worker(ControlWorkerStatus::Running)};
    s.control.approvals = {ControlApproval{}};
    ChannelBindingSummary setup, ready;
    setup.status = "needs_setup";
    ready.status = "ready";
    // The same binding is listed twice and counts twice, so the total is taken per entry without
    // merging equal ones. The ready binding is not a blocker.
    s.context.channel_bindings = {setup, ready, setup};
    // Setting all three flags brings the missing doctrine count from 3 down to 0.
    s.context.workspace_agents_exists = true;
    s.context.workspace_memory_exists = true;
    s.context.workspace_heartbeat_exists = true;
    s.runtime.heartbeat = RuntimeHeartbeat::Degraded;
    const DesktopApp app = app_of(s);
    const ViewContext none = folders(false);
    EXPECT_EQ(triage_driver_detail(app, none, D::BlockedTasks), "2 tasks are hard-blocked and need structured recovery.");
    // The sentence has one fixed plural form, so a count of 1 still reads "checks are".
    EXPECT_EQ(triage_driver_detail(app, none, D::ReadinessBlocked), "1 readiness checks are blocked.");
    EXPECT_EQ(triage_driver_detail(app, none, D::ReadinessAttention), "2 readiness checks still need tuning.");
    EXPECT_EQ(triage_driver_detail(app, none, D::WorkersNeedAttention),
              "2 workers need intervention or retry supervision.");
    EXPECT_EQ(triage_driver_detail(app, none, D::ApprovalsWaiting), "1 tasks are paused for human approval.");
    EXPECT_EQ(triage_driver_detail(app, none, D::ChannelBlockers), "2 external routes still need setup or validation.");
    EXPECT_EQ(triage_driver_detail(app, none, D::DoctrineIncomplete), "0 durable doctrine files are still missing.");
    EXPECT_EQ(triage_driver_detail(app, none, D::HeartbeatDegraded),
              "Runtime heartbeat is Degraded and should be stabilized before scaling load.");
    // The heartbeat state is translated along with the sentence around it, not inserted as the
    // English word.
    EXPECT_EQ(triage_driver_detail(chinese(app), none, D::HeartbeatDegraded), "运行心跳为 降级，需要先恢复网络或进程活性。");
    EXPECT_EQ(triage_driver_detail(chinese(app), none, D::BlockedTasks), "2 个任务已进入阻塞态，需要先做结构化恢复。");
}

TEST_F(TriageTexts, LaneGapsSplitIncompleteRoutesFromMissingAuth) {
    DesktopSnapshot s;
    s.context.defaults.default_provider = "openai";
    s.context.defaults.default_model = "gpt-5";
    AgentProfileSummary follows = agent_profile("main", "Main");  // openai / gpt-5, no key
    AgentProfileSummary no_model = agent_profile("writer", "Writer");
    // In override mode the lane uses its own provider and model in place of the defaults. A model
    // of spaces counts as missing, so this lane has an incomplete route.
    no_model.mode_id = "override";
    no_model.provider = "anthropic";
    no_model.model = "  ";
    AgentProfileSummary keyed = agent_profile("coder", "Coder");
    keyed.mode_id = "override";
    keyed.provider = "google";
    keyed.model = "gemini-2.5-pro";
    s.context.agent_profiles = {follows, no_model, keyed};
    DesktopApp app = app_of(s);
    // Just one provider has a key, taken from the environment list; the stored list is empty. That
    // leaves the third lane with both a route and auth.
    app.credentials = std::make_shared<const CredentialIndex>(std::vector<CredentialIndex::StoredCredential>{},
                                                              std::vector<CredentialIndex::EnvCredential>{
                                                                  {"google", "GEMINI_API_KEY"}});
    const ViewContext none = folders(false);
    // Each lane falls in at most one group. The first has a full default route but no key, so it
    // is the auth gap; the second is the route gap and is not counted again for its missing key;
    // the third is in neither.
    EXPECT_EQ(triage_driver_detail(app, none, D::RouteGaps), "1 lanes are missing a provider or model route.");
    EXPECT_EQ(triage_driver_detail(app, none, D::AuthGaps), "1 lanes have a route but no working auth yet.");
}

TEST_F(TriageTexts, DailyLearningAsksWhetherTheFolderExists) {
    DesktopSnapshot s;
    s.context.workspace_daily_memory_root = "/work/memory/daily";
    s.context.workspace_daily_memory_note_count = 2;
    const DesktopApp app = app_of(s);
    std::string asked;
    EXPECT_EQ(triage_driver_detail(app, folders(true, &asked), D::DailyLearningMissing),
              "The daily learning log exists but only has 2 retained notes so far.");
    // The probe must receive the daily memory root exactly as the snapshot holds it.
    EXPECT_EQ(asked, "/work/memory/daily");
    EXPECT_EQ(triage_driver_detail(chinese(app), folders(true), D::DailyLearningMissing),
              "每日学习目录已存在，但目前只有 2 条记录。");
    // Without the folder, the note count of 2 is ignored and the sentence about the missing folder
    // is used.
    EXPECT_EQ(triage_driver_detail(chinese(app), folders(false), D::DailyLearningMissing), "每日学习目录还没有建立。");
    ViewContext no_probe;
    // A context may carry no probe at all. The view has to test for that before calling it, and it
    // then answers as if the folder did not exist.
    no_probe.folder_exists = nullptr;
    EXPECT_EQ(triage_driver_detail(app, no_probe, D::DailyLearningMissing),
              "The daily learning log folder has not been created yet.");
}

}  // namespace triage_texts_test
