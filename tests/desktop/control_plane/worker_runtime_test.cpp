/*
 * Exercises sync_worker_runtime, which turns profiles, tasks and a heartbeat into worker lanes and
 * writes them as JSON to the path in the context, and parse_worker_index, which reads that JSON
 * back strictly. The file is the state between calls: a later sync takes attempt counts, start
 * times, heartbeats and reflections from it. Tests therefore call sync repeatedly, or plant a file
 * first, and then compare both the returned lanes and the rewritten file. Expected times rest on
 * the fixed environment, whose clock gives kNow.
 */
#include "desktop/control_plane/worker_runtime.hpp"

#include <gtest/gtest.h>

#include "desktop/control_plane/worker_index.hpp"
#include "fixtures.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

using namespace cp_test;
using W = ControlWorkerStatus;

// Gives each test a fresh context with a default route and an index path inside the scratch tree.
// Profiles are left to the test.
class WorkerRuntime : public test_support::KivoTree {
protected:
    DesktopContext context;

    void SetUp() override {
        // Only the path is set. The control-plane folder does not exist yet, so the first sync has
        // to create it before it can write.
        context.control_plane_workers_path = (kivo() / "control-plane" / "workers.json").string();
        context.defaults.default_provider = "openai";
        context.defaults.default_model = "gpt-4o";
    }

    // Reads the file anew at every call, so it shows what the latest sync left there.
    std::string stored() const { return test_support::read_file(context.control_plane_workers_path); }

    static ControlTask task(std::string id, std::string owner, ControlTaskStatus status, std::int64_t at) {
        ControlTask t;
        t.id = std::move(id);
        // Built from t.id because the id parameter has already been moved from.
        t.title = "Title " + t.id;
        t.owner = std::move(owner);
        t.status = status;
        // This time becomes the heartbeat of a lane that works on the task, and its start time
        // when none is stored.
        t.updated_at_ms = at;
        return t;
    }
};

TEST_F(WorkerRuntime, LanesSortedByNameAndWrittenInThatOrder) {
    // The architect profile would come first by id; its display name Zuvozevor puts it last, so
    // the expected order can only come from the names.
    context.agent_profiles = {profile("main", "Main"), profile("architect", "Zuvozevor"),
                              profile("implementer", "Implementer"), profile("debugger", "Debugger"),
                              profile("operator", "Operator")};
    const auto lanes = sync_worker_runtime({}, context, RuntimeHeartbeat::Healthy, fixed_env());
    std::vector<std::string> names;
    for (const auto& l : lanes) names.push_back(l.agent_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Debugger", "Implementer", "Main", "Operator", "Zuvozevor"}));
    EXPECT_EQ(lanes[0].status, W::Idle);
    // With no task and no earlier index the lane gets fixed texts, and under a Healthy heartbeat
    // the attempt limit is 3.
    EXPECT_EQ(lanes[0].task_title, "No active task");
    EXPECT_EQ(lanes[0].heartbeat_label, "No recent activity");
    EXPECT_EQ(lanes[0].reflection, "Keep this worker parked until a task needs a route.");
    EXPECT_EQ(lanes[0].runtime_label, "openai / gpt-4o");
    EXPECT_EQ(lanes[0].max_attempts, 3u);

    const auto index = parse_worker_index(stored());
    // ASSERT stops the test here, because the lines below dereference the parsed index.
    ASSERT_TRUE(index) << index.error();
    ASSERT_EQ(index->workers.size(), 5u);
    EXPECT_EQ(index->workers[0].id, "debugger");
    EXPECT_EQ(index->workers[4].id, "architect");
    // An idle lane seen for the first time takes the clock as its transition time; a lane with a
    // task takes the task's time, as the golden file shows.
    EXPECT_EQ(index->workers[4].last_transition_at_ms, kNow);
}

TEST_F(WorkerRuntime, AttemptsCountAcrossLoads) {
    context.agent_profiles = {profile("main", "Main")};
    using T = ControlTaskStatus;
    struct Step {
        T status;
        W lane;
        std::uint64_t attempts;
    };
    // A first running load counts 1. Each change from running to failed adds one, giving 2 and
    // later 3, while loading the same failed state again adds nothing and going back to running
    // keeps the count.
    const std::vector<Step> steps{{T::Running, W::Running, 1}, {T::Failed, W::Blocked, 2}, {T::Failed, W::Blocked, 2},
                                  {T::Running, W::Running, 2}, {T::Failed, W::Blocked, 3}, {T::Failed, W::Blocked, 3}};
    std::int64_t first_start = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Every step is one kMinute later than the last, so heartbeat_at_ms must follow the task
        // while started_at_ms stays at the first value.
        const std::int64_t at = kNow - kHour + static_cast<std::int64_t>(i) * kMinute;
        const auto lanes =
            sync_worker_runtime({task("task-1", "main", steps[i].status, at)}, context, RuntimeHeartbeat::Healthy,
                                fixed_env());
        ASSERT_EQ(lanes.size(), 1u);
        EXPECT_EQ(lanes[0].status, steps[i].lane);
        EXPECT_EQ(lanes[0].attempt_count, steps[i].attempts);
        // auto copies the entry, which is needed because the parse result it comes from is
        // destroyed at the end of this statement.
        const auto entry = parse_worker_index(stored())->workers.at(0);
        // The start of an active lane survives from the first load.
        if (i == 0) first_start = *entry.started_at_ms;
        EXPECT_EQ(entry.started_at_ms, first_start);
        EXPECT_EQ(entry.heartbeat_at_ms, at);
    }
    // A new task restarts the count from its first-attempt value.
    const auto lanes = sync_worker_runtime({task("task-2", "main", T::Failed, kNow)}, context,
                                           RuntimeHeartbeat::Healthy, fixed_env());
    // The count of 3 belonged to task-1 and is dropped. A task first seen as failed counts 2,
    // where one first seen as running counts 1.
    EXPECT_EQ(lanes[0].attempt_count, 2u);
}

TEST_F(WorkerRuntime, BlockedHeartbeatCapsAttemptsAtTwo) {
    context.agent_profiles = {profile("main", "Main")};
    using T = ControlTaskStatus;
    // Under a Healthy heartbeat this sequence counts 1, 2, 2, 3, as in the test above. The Blocked
    // heartbeat lowers the limit to 2 and holds the last step there.
    for (T status : {T::Running, T::Failed, T::Running, T::Failed}) {
        const auto lanes = sync_worker_runtime({task("task-1", "main", status, kNow)}, context,
                                               RuntimeHeartbeat::Blocked, fixed_env());
        EXPECT_EQ(lanes[0].max_attempts, 2u);
        EXPECT_LE(lanes[0].attempt_count, 2u);
    }
    // The stored count is capped as well, so a later load does not start from a higher number.
    EXPECT_EQ(parse_worker_index(stored())->workers.at(0).attempt_count, 2u);
}

TEST_F(WorkerRuntime, OneBadEntryDiscardsTheFileWhichIsRewrittenValid) {
    context.agent_profiles = {profile("main", "Main")};
    // Start time 5 and a count of 3 differ from what a fresh lane would get, so the results show
    // whether this entry was used.
    const std::string good =
        R"({"id":"main","agent_name":"Main","runtime_label":"x","status":"running","task_id":"task-1","task_title":null,)"
        R"("started_at_ms":5,"heartbeat_at_ms":7,"attempt_count":3,"max_attempts":3,"reflection":"old","last_transition_at_ms":1})";
    const std::string bad = R"({"id":"other","agent_name":"O","runtime_label":"x","status":"idle","attempt_count":0,)"
                            R"("max_attempts":3,"reflection":"r"})";  // no last_transition_at_ms
    test_support::write_file(context.control_plane_workers_path,
                             R"({"schema":"something else","generated_at_ms":1,"workers":[)" + good + "," + bad + "]}");
    auto lanes = sync_worker_runtime({task("task-1", "main", ControlTaskStatus::Failed, kNow)}, context,
                                     RuntimeHeartbeat::Healthy, fixed_env());
    // Without the stored entry the count starts from the first-attempt value of failed.
    EXPECT_EQ(lanes[0].attempt_count, 2u);
    auto index = parse_worker_index(stored());
    ASSERT_TRUE(index) << index.error();
    // The schema text is not compared on reading, but every write puts the fixed one back.
    EXPECT_EQ(index->schema, "varnock.desktop.worker_runtime.v1");
    // The stored start 5 was lost with the discarded file, so the task's own time is used.
    EXPECT_EQ(index->workers.at(0).started_at_ms, kNow);

    // The same good entry alone is used: its count goes on, with another schema text.
    test_support::write_file(context.control_plane_workers_path,
                             R"({"schema":"something else","generated_at_ms":1,"workers":[)" + good + "]}");
    lanes = sync_worker_runtime({task("task-1", "main", ControlTaskStatus::Failed, kNow)}, context,
                                RuntimeHeartbeat::Healthy, fixed_env());
    // Running to failed would make 4, and the limit of 3 holds it. A discarded entry would have
    // given 2.
    EXPECT_EQ(lanes[0].attempt_count, 3u);
    EXPECT_EQ(parse_worker_index(stored())->workers.at(0).started_at_ms, 5);
}

TEST_F(WorkerRuntime, ParserRejectsWhatItShould) {
    // An entry may also be an array, with its values in the order in which the object form is
    // written: id, name, label, status, four nullable values, attempt count, limit, reflection and
    // transition time.
    const std::string entry = R"(["main","Main","x","idle",null,null,null,null,0,3,"r",1])";
    // Whitespace after the document is allowed; the list below shows that other trailing text is
    // not.
    EXPECT_TRUE(parse_worker_index(R"({"schema":"s","generated_at_ms":1,"workers":[)" + entry + "]} \n"));
    EXPECT_TRUE(parse_worker_index(R"(["s",1,[)" + entry + "]]"));
    // In order: a repeated key, a fraction, an exponent even though 1e3 is whole, a missing field,
    // trailing text, a negative count, a count one above the unsigned 64-bit maximum and a time
    // one above the signed 64-bit maximum.
    for (std::string doc : {
             std::string(R"({"schema":"s","generated_at_ms":1,"workers":[],"schema":"t"})"),
             std::string(R"({"schema":"s","generated_at_ms":1.0,"workers":[]})"),
             std::string(R"({"schema":"s","generated_at_ms":1e3,"workers":[]})"),
             std::string(R"({"schema":"s","workers":[]})"),
             std::string(R"({"schema":"s","generated_at_ms":1,"workers":[]} x)"),
             std::string(R"({"schema":"s","generated_at_ms":1,"workers":[["main","Main","x","idle",null,null,null,null,-1,3,"r",1]]})"),
             std::string(R"({"schema":"s","generated_at_ms":1,"workers":[["main","Main","x","idle",null,null,null,null,18446744073709551616,3,"r",1]]})"),
             std::string(R"({"schema":"s","generated_at_ms":9223372036854775808,"workers":[]})"),
         })
        EXPECT_FALSE(parse_worker_index(doc)) << doc;
}

TEST_F(WorkerRuntime, LaterDuplicateWinsAndIdleLaneKeepsStoredHeartbeat) {
    context.agent_profiles = {profile("main", "Main")};
    // Leaves out the task and start keys, which the parser accepts as absent. The reflection is
    // inserted unescaped, so it must not contain quotes or backslashes.
    auto entry = [](std::string reflection, std::int64_t heartbeat) {
        return R"({"id":"main","agent_name":"Main","runtime_label":"x","status":"idle","heartbeat_at_ms":)" +
               std::to_string(heartbeat) + R"(,"attempt_count":0,"max_attempts":3,"reflection":")" + reflection +
               R"(","last_transition_at_ms":1})";
    };
    // Both entries have the id main. The second has an empty reflection and a heartbeat five
    // minutes old, so the lane shows which one was taken.
    test_support::write_file(context.control_plane_workers_path, R"({"schema":"s","generated_at_ms":1,"workers":[)" +
                                                                     entry("first", 1) + "," +
                                                                     entry("", kNow - 5 * kMinute) + "]}");
    const auto lanes = sync_worker_runtime({}, context, RuntimeHeartbeat::Healthy, fixed_env());
    EXPECT_EQ(lanes[0].status, W::Idle);
    // An empty stored reflection counts as present and is not replaced by the default text for
    // idle lanes.
    EXPECT_EQ(lanes[0].reflection, "");
    EXPECT_EQ(lanes[0].heartbeat_label, "Recent activity 5 分钟前");
    const auto stored_entry = parse_worker_index(stored())->workers.at(0);
    EXPECT_EQ(stored_entry.heartbeat_at_ms, kNow - 5 * kMinute);
    EXPECT_FALSE(stored_entry.started_at_ms.has_value());
}

TEST_F(WorkerRuntime, AnOldHeartbeatIsDatedByTheBuildsLocalTime) {
    context.agent_profiles = {profile("main", "Main")};
    // Ten days back, old enough for the label to switch from a relative age to a date.
    const std::int64_t old = kNow - 10 * 24 * 60 * kMinute;
    test_support::write_file(context.control_plane_workers_path,
                             R"({"schema":"s","generated_at_ms":1,"workers":[{"id":"main","agent_name":"Main",)"
                             R"("runtime_label":"x","status":"idle","heartbeat_at_ms":)" +
                                 std::to_string(old) +
                                 R"(,"attempt_count":0,"max_attempts":3,"reflection":"r","last_transition_at_ms":1}]})");
    BuildEnvironment env = fixed_env();
    // Echoes its arguments instead of formatting them, so the label reveals the exact time and
    // pattern passed in, and the result does not depend on the machine's time zone.
    env.format_local_time = [](std::int64_t ms, std::string_view pattern) {
        return std::optional(std::to_string(ms) + " " + std::string(pattern));
    };
    const auto lanes = sync_worker_runtime({}, context, RuntimeHeartbeat::Healthy, env);
    EXPECT_EQ(lanes[0].heartbeat_label, "Recent activity " + std::to_string(old) + " %m-%d %H:%M");
}

TEST_F(WorkerRuntime, EightLanesAtMostAndMissingKeysBlock) {
    // Nine profiles whose names sort as P0 to P8, so the limit of eight must drop p8.
    for (int i = 0; i < 9; ++i) context.agent_profiles.push_back(profile("p" + std::to_string(i), "P" + std::to_string(i)));
    context.agent_profiles[0].mode_id = "override";
    context.agent_profiles[0].provider = "mistral";
    // An empty override model does not fall back to gpt-4o, which leaves the route unresolved. The
    // lane is expected to be Blocked although its task is completed.
    context.agent_profiles[0].model = "";
    const auto lanes = sync_worker_runtime({task("t", "p0", ControlTaskStatus::Completed, kNow)}, context,
                                           RuntimeHeartbeat::Healthy, fixed_env({"openai"}));
    ASSERT_EQ(lanes.size(), 8u);
    EXPECT_EQ(lanes[0].id, "p0");
    EXPECT_EQ(lanes[0].status, W::Blocked);
    EXPECT_EQ(lanes[0].runtime_label, "Route unresolved");
    // The completed task still supplies a heartbeat; at kNow its age is zero, which gives the
    // label for a moment ago.
    EXPECT_EQ(lanes[0].heartbeat_label, "Recent activity 刚刚更新");
    EXPECT_EQ(parse_worker_index(stored())->workers.size(), 8u);
    // The limit applies to the file too and not only to the returned lanes.
    EXPECT_EQ(stored().find("\"p8\""), std::string::npos);
}

TEST_F(WorkerRuntime, ExtremeStoredNumbersStayInRange) {
    context.agent_profiles = {profile("main", "Main"), profile("idle", "Idle")};
    // The numbers sit at the ends of the signed and unsigned 64-bit ranges, so the parser accepts
    // them and the later arithmetic has to cope.
    test_support::write_file(
        context.control_plane_workers_path,
        R"({"schema":"s","generated_at_ms":-9223372036854775808,"workers":[)"
        R"(["main","Main","x","running","task-1",null,null,null,18446744073709551615,3,"r",9223372036854775807],)"
        R"(["idle","Idle","x","idle",null,null,null,9223372036854775807,0,3,"r",0]]})");
    const auto lanes = sync_worker_runtime({task("task-1", "main", ControlTaskStatus::Failed, kNow)}, context,
                                           RuntimeHeartbeat::Healthy, fixed_env());
    ASSERT_EQ(lanes.size(), 2u);
    EXPECT_EQ(lanes[0].id, "idle");
    // A heartbeat at the largest signed value lies far in the future and gets the label for an
    // unknown age.
    EXPECT_EQ(lanes[0].heartbeat_label, "Recent activity 未知");
    // Running to failed adds one to the largest unsigned value, which would wrap to 0 in plain
    // arithmetic. The expected result is the limit.
    EXPECT_EQ(lanes[1].attempt_count, 3u);
}

TEST_F(WorkerRuntime, GoldenFile) {
    context.agent_profiles = {profile("main", "Main"), profile("debugger", "Debugger")};
    sync_worker_runtime({task("task-1", "main", ControlTaskStatus::Running, kNow - 2 * kMinute)}, context,
                        RuntimeHeartbeat::Healthy, fixed_env());
    // Compares the text byte for byte: key order, two-space indent, nulls written out and no
    // newline at the end. The running lane's times are kNow minus two minutes, 1714655109042 -
    // 120000 = 1714654989042.
    EXPECT_EQ(stored(), R"({
  "schema": "varnock.desktop.worker_runtime.v1",
  "generated_at_ms": 1714655109042,
  "workers": [
    {
      "id": "debugger",
      "agent_name": "Debugger",
      "runtime_label": "openai / gpt-4o",
      "status": "idle",
      "task_id": null,
      "task_title": null,
      "started_at_ms": null,
      "heartbeat_at_ms": null,
      "attempt_count": 0,
      "max_attempts": 3,
      "reflection": "Keep this worker parked until a task needs a route.",
      "last_transition_at_ms": 1714655109042
    },
    {
      "id": "main",
      "agent_name": "Main",
      "runtime_label": "openai / gpt-4o",
      "status": "running",
      "task_id": "task-1",
      "task_title": "Title task-1",
      "started_at_ms": 1714654989042,
      "heartbeat_at_ms": 1714654989042,
      "attempt_count": 1,
      "max_attempts": 3,
      "reflection": "Monitor the live run and keep evidence flowing",
      "last_transition_at_ms": 1714654989042
    }
  ]
})");
}

TEST_F(WorkerRuntime, NoPathWritesNothing) {
    // Undoes the path from SetUp. An empty path turns writing off, but the lane is still computed
    // and returned.
    context.control_plane_workers_path.clear();
    context.agent_profiles = {profile("main", "Main")};
    EXPECT_EQ(sync_worker_runtime({}, context, RuntimeHeartbeat::Healthy, fixed_env()).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(kivo() / "control-plane"));
}

}  // namespace
}  // namespace desktop::control_plane
