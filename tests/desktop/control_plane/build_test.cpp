/*
 * Runs whole control-plane loads in a scratch directory and checks both the returned snapshot and
 * what is left on disk: the state file, the worker index and the evidence records. The fixture
 * supplies three sessions whose previews lead to a failed, a completed and an intake task. A load
 * leaves behind files that the next one reads, so the number and order of build calls inside a
 * test matter. Other tests block one of those files to see what the snapshot falls back to. The
 * closing ones cover the guard that lets one thread load at a time.
 */
#include "desktop/control_plane/build.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "desktop/control_plane/load_guard.hpp"
#include "desktop/control_plane/worker_index.hpp"
#include "fixtures.hpp"
#include "json/tree.hpp"
#include "support/kivo_tree.hpp"
#include "workspace/artifact.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class LoadGuard : public test_support::KivoTree {};

using namespace cp_test;

// Holds the inputs of build. SetUp fills them afresh for each test, which then changes just the
// part it is about before loading.
class Build : public test_support::KivoTree {
protected:
    DesktopContext context;
    RuntimeStatus runtime;
    std::vector<SessionRow> rows;
    PreviewMap previews;

    void SetUp() override {
        context.cwd = tmp.path().string();
        context.active_system_id = "sys-1";
        context.systems.resize(1);
        context.systems[0].id = "sys-1";
        // These paths lie inside the scratch tree, so loads in one test share their files while
        // other tests start without them.
        context.control_plane_state_path = (kivo() / "control-plane" / "operator-console.json").string();
        context.control_plane_workers_path = (kivo() / "control-plane" / "workers.json").string();
        context.global_settings_path = (tmp / "agent" / "settings.json").string();
        context.project_settings_path = (kivo() / "settings.json").string();
        context.defaults.default_provider = "openai";
        context.defaults.default_model = "gpt-4o";
        context.defaults.starter_agent = "main";
        context.agent_profiles = {profile("main", "Main"), profile("debugger", "Debugger")};
        context.security.gateway.effective_endpoint = "Direct provider access";
        runtime.network_state = NetworkState::Online;

        // The last turn, "3 tests failed", is what makes this task Failed. The final eight
        // characters of the session id return in the task id, task-7728950e.
        auto failed = row("0f8fad5b-d9cb-469f-a165-70867728950e", kNow - 30 * kMinute);
        failed.agent_profile_id = "debugger";
        previews[failed.path] = preview({turn("You", "run the suite"), turn("Tool · bash", "3 tests failed", "12:30")});
        auto done = row("7c9e6679-7425-40de-944b-e07fc1f90ae7", kNow - 4 * kHour);
        previews[done.path] = preview({turn("You", "go"), turn("Assistant", "plan", "09:00"),
                                       turn("Tool · read", "file read", "09:01")});
        // This session gets no preview, so it ends up as Intake and adds no transcript evidence.
        auto fresh = row("16fd2706-8baf-433b-82eb-8c7fc8a0c8b1", kNow - kDay);
        // The rows are deliberately out of time order (one day, 30 minutes, four hours old), while
        // the tasks are expected newest first.
        rows = {fresh, failed, done};
    }

    std::string read(const std::string& path) const { return test_support::read_file(path); }
    // Records are filed under the active system's id, so this path holds just while that id is
    // "sys-1".
    std::filesystem::path records() const { return kivo() / "artifacts" / "sys-1"; }
};

// A clock that moves on by one millisecond on every reading.
BuildEnvironment ticking_env(std::int64_t start) {
    auto env = fixed_env({"openai"});
    // The counter sits behind a shared pointer so that copies of the callable go on counting
    // together instead of each restarting at the same time.
    env.now_ms = [t = std::make_shared<std::int64_t>(start)] { return (*t)++; };
    return env;
}

TEST_F(Build, FullLoadTwiceInARow) {
    auto first = build(rows, previews, context, runtime, ticking_env(kNow));
    ASSERT_EQ(first.readiness.size(), 7u);
    ASSERT_EQ(first.tasks.size(), 3u);
    EXPECT_EQ(first.tasks[0].status, ControlTaskStatus::Failed);
    EXPECT_EQ(first.tasks[1].status, ControlTaskStatus::Completed);
    EXPECT_EQ(first.tasks[2].status, ControlTaskStatus::Intake);
    ASSERT_TRUE(first.triage);
    // Two records, listed back as the evidence list: the one written last comes first.
    ASSERT_EQ(first.artifacts.size(), 2u);
    // The record id is the session id with its dashes turned into underscores. The failed task is
    // newer and gets its record first, so the completed one is written last and leads the list.
    EXPECT_EQ(first.artifacts[0].id, "desktop_task_7c9e6679_7425_40de_944b_e07fc1f90ae7");
    EXPECT_EQ(first.artifacts[0].kind, ControlArtifactKind::HandoffNote);
    EXPECT_EQ(first.artifacts[1].uri, (records() / "desktop_task_0f8fad5b_d9cb_469f_a165_70867728950e.json").string());
    // A stored record carries the full session id as its task_id, unlike transcript evidence,
    // which carries the short task id.
    EXPECT_EQ(first.artifacts[1].task_id, "0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_EQ(first.workers.size(), 2u);
    EXPECT_EQ(first.workers[0].agent_name, "Debugger");
    EXPECT_EQ(first.workers[0].status, ControlWorkerStatus::Blocked);
    EXPECT_EQ(first.workers[0].attempt_count, 2u);

    // The second load reads the first's index: the failed lane keeps its count.
    runtime.heartbeat = RuntimeHeartbeat::Blocked;
    // Starting a full second later keeps the times of the two loads apart, as the first load's
    // clock moves just one millisecond per reading.
    auto second = build(rows, previews, context, runtime, ticking_env(kNow + 1000));
    EXPECT_EQ(second.workers[0].attempt_count, 2u);
    EXPECT_EQ(second.workers[0].max_attempts, 2u);
    EXPECT_EQ(second.triage->primary_driver, TriageDriver::HeartbeatBlocked);
    const auto index = parse_worker_index(read(context.control_plane_workers_path));
    ASSERT_TRUE(index) << index.error();
    // The clock's first reading is exactly kNow + 1000. A strictly greater value shows that the
    // index was stamped by this load, after at least one earlier reading.
    EXPECT_GT(index->generated_at_ms, kNow + 1000);
    // A lane's start comes from its task's last update and not from the load's clock, so it stays
    // the same across loads.
    EXPECT_EQ(index->workers[0].started_at_ms, first.tasks[0].updated_at_ms);

    const auto state = json::parse_tree(read(context.control_plane_state_path));
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["schema"], "varnock.desktop.control_plane.v1");
    EXPECT_EQ((*state)["tasks"].size(), 3u);
    EXPECT_EQ((*state)["triage"]["primary_driver"], "heartbeat_blocked");
    for (const auto& entry : std::filesystem::directory_iterator(records())) {
        // No temporary file may remain beside the records once a load has ended.
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp_"));
        const auto record = workspace::Artifact::deserialize(read(entry.path().string()));
        ASSERT_TRUE(record) << entry.path();
        EXPECT_TRUE(record->created_at.starts_with("2024-05-02T13:05:10.0")) << record->created_at;
        // The clock gives a new value on each reading, so equal stamps mean that one reading
        // serves both fields, and that a rewrite does not keep an older created_at.
        EXPECT_EQ(record->created_at, record->updated_at);
    }
}

TEST_F(Build, NoSessionsStillGivesTheFixedParts) {
    // The security override needs no task behind it, so it is the one approval expected from an
    // empty session list.
    context.security.allow_dangerous = true;
    const auto snapshot = build({}, {}, context, runtime, fixed_env());
    EXPECT_EQ(snapshot.readiness.size(), 7u);
    EXPECT_TRUE(snapshot.tasks.empty());
    ASSERT_EQ(snapshot.approvals.size(), 1u);
    EXPECT_EQ(snapshot.approvals[0].id, "approval-security-override");
    // Lanes come from the two agent profiles, not from tasks.
    EXPECT_EQ(snapshot.workers.size(), 2u);
    EXPECT_TRUE(snapshot.triage.has_value());
    // Without a qualifying task not even the records folder is made, although the state file is
    // still written.
    EXPECT_FALSE(std::filesystem::exists(records()));
    EXPECT_TRUE(std::filesystem::exists(context.control_plane_state_path));
}

TEST_F(Build, UnlistableLibraryFallsBackToTranscriptEvidence) {
    // A plain file at this path means the records folder can be neither created nor listed.
    // Evidence then comes from the previews: two turns of the failed session plus three of the
    // completed one make five.
    test_support::write_file(kivo() / "artifacts", "a file where the folder should be");
    const auto snapshot = build(rows, previews, context, runtime, fixed_env());
    ASSERT_EQ(snapshot.artifacts.size(), 5u);
    EXPECT_EQ(snapshot.artifacts[0].id, "task-7728950e-art-0");
    EXPECT_EQ(snapshot.artifacts[0].kind, ControlArtifactKind::TestResult);
    EXPECT_EQ(snapshot.artifacts[0].summary, "3 tests failed");
    EXPECT_EQ(snapshot.artifacts[0].state, ControlArtifactState::Failed);
    // Index 2 is where the second task's evidence starts, as the failed task fills 0 and 1.
    EXPECT_EQ(snapshot.artifacts[2].id, "task-c1f90ae7-art-0");
}

TEST_F(Build, FirstRecordFailingStopsTheRecordsAndFallsBack) {
    // The newest qualifying task's record name is taken by a folder.
    std::filesystem::create_directories(records() / "desktop_task_0f8fad5b_d9cb_469f_a165_70867728950e.json");
    const auto snapshot = build(rows, previews, context, runtime, fixed_env());
    // The completed task's path is free, yet no record appears there: the first failure ends the
    // writing instead of moving on to the next task. With nothing stored to list, the five
    // transcript entries are used.
    EXPECT_FALSE(std::filesystem::exists(records() / "desktop_task_7c9e6679_7425_40de_944b_e07fc1f90ae7.json"));
    ASSERT_EQ(snapshot.artifacts.size(), 5u);
    EXPECT_EQ(snapshot.artifacts[0].id, "task-7728950e-art-0");
}

TEST_F(Build, MadeUpSystemIdGetsNoRecords) {
    context.active_system_id = "sys_1714655109042";
    // The active id and the system's own id have to change together, so that the entry marked as
    // synthesized is the active one.
    context.systems[0].id = context.active_system_id;
    context.systems[0].id_synthesized = true;
    const auto snapshot = build(rows, previews, context, runtime, fixed_env());
    EXPECT_FALSE(std::filesystem::exists(kivo() / "artifacts"));
    EXPECT_EQ(snapshot.artifacts.size(), 5u);
    // The short task id shows that this evidence came from the transcript, since a stored record
    // would carry the session id.
    EXPECT_EQ(snapshot.artifacts[0].task_id, "task-7728950e");
}

TEST_F(Build, StateFileFailureChangesNothing) {
    // Lanes read what the previous load stored, so compare two loads that both follow one.
    build(rows, previews, context, runtime, fixed_env());
    // The fixed clock gives this load and the next the same time, so whole snapshots can be
    // compared, time fields included.
    auto good = build(rows, previews, context, runtime, fixed_env());
    // A bare file name with no folder part stands in for the fixture's full path and is the input
    // that makes saving the state fail.
    context.control_plane_state_path = "operator-console.json";
    auto failed = build(rows, previews, context, runtime, fixed_env());
    // Records with equal times list in folder order, which a rewrite may change.
    auto by_id = [](const ControlArtifact& a, const ControlArtifact& b) { return a.id < b.id; };
    std::ranges::sort(good.artifacts, by_id);
    std::ranges::sort(failed.artifacts, by_id);
    EXPECT_EQ(failed.triage, good.triage);
    EXPECT_EQ(failed.readiness, good.readiness);
    EXPECT_EQ(failed.tasks, good.tasks);
    EXPECT_EQ(failed.workers, good.workers);
    EXPECT_EQ(failed.artifacts, good.artifacts);
    EXPECT_EQ(failed.approvals, good.approvals);
}

// Each build gets a clock that notes who read it, so the order of readings shows whether the two
// loads overlapped.
TEST_F(Build, LoadsFromTwoThreadsRunOneAfterTheOther) {
    std::mutex mutex;
    std::vector<int> callers;
    auto env_for = [&](int who) {
        auto env = fixed_env();
        // The parameter is captured by value because the callable outlives this call; the mutex
        // and the list live until both threads are joined.
        env.now_ms = [&, who] {
            {
                std::lock_guard lock(mutex);
                callers.push_back(who);
            }
            // The pause comes after the lock is released, giving the other thread a real chance to
            // slip in a reading if loads were not exclusive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return kNow;
        };
        return env;
    };
    const auto env1 = env_for(1);
    const auto env2 = env_for(2);
    std::thread a([&] { build(rows, previews, context, runtime, env1); });
    std::thread b([&] { build(rows, previews, context, runtime, env2); });
    a.join();
    b.join();
    ASSERT_FALSE(callers.empty());
    // Each build's clock readings form one unbroken run.
    std::size_t switches = 0;
    for (std::size_t i = 1; i < callers.size(); ++i) switches += callers[i] != callers[i - 1];
    // Either thread may go first. Readings 1,1,2,2 change caller once, while an interleaved
    // 1,2,1,2 would change three times.
    EXPECT_EQ(switches, 1u);
    EXPECT_TRUE(parse_worker_index(read(context.control_plane_workers_path)));
}

TEST_F(Build, LoadEnvironmentGivesClockAndCredentials) {
    LoadEnvironment load;
    load.now_ms = [] { return kNow; };
    // The agent directory and home both point into the scratch tree, which keeps the user's own
    // settings out of the result.
    load.env = [this](std::string_view name) -> std::optional<std::string> {
        if (name == "OPENAI_API_KEY") return "sk-test";
        if (name == "KIVO_CODING_AGENT_DIR") return (tmp / "agent").string();
        return std::nullopt;
    };
    load.home_dir = [this]() -> std::optional<std::filesystem::path> { return tmp / "home"; };
    const auto snapshot = build(rows, previews, context, runtime, load);
    EXPECT_EQ(snapshot.readiness[0].state, ReadinessState::Ready);
    EXPECT_EQ(snapshot.readiness[0].detail, "openai / gpt-4o is ready for the default profile");
    const auto index = parse_worker_index(read(context.control_plane_workers_path));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->generated_at_ms, kNow);

    // Removing the key is enough to turn the same provider and model from Ready to Blocked.
    load.env = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(build(rows, previews, context, runtime, load).readiness[0].state, ReadinessState::Blocked);
}

TEST_F(LoadGuard, NestsOnOneThreadAndExcludesOthers) {
    EXPECT_FALSE(SnapshotLoadGuard::held_by_this_thread());
    std::atomic<bool> other_done{false};
    std::thread other;
    {
        const SnapshotLoadGuard outer;
        {
            const SnapshotLoadGuard inner;  // must not deadlock
            EXPECT_TRUE(SnapshotLoadGuard::held_by_this_thread());
        }
        // Leaving the inner scope must not give up the hold that the outer guard still has.
        EXPECT_TRUE(SnapshotLoadGuard::held_by_this_thread());
        // The thread starts while the outer guard is held, so it has to wait in its own guard
        // before it can set the flag.
        other = std::thread([&] {
            const SnapshotLoadGuard guard;
            other_done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(other_done.load());
    }
    // The join has to come after the outer scope closes; joining inside it would wait forever for
    // a thread that is itself waiting for the guard.
    other.join();
    EXPECT_TRUE(other_done.load());
    EXPECT_FALSE(SnapshotLoadGuard::held_by_this_thread());
}

}  // namespace
}  // namespace desktop::control_plane
