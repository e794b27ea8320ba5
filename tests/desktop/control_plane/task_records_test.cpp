#include "desktop/control_plane/task_records.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "support/kivo_tree.hpp"
#include "workspace/artifact_library.hpp"

namespace desktop::control_plane {
// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace task_records_test {

// The suites run in a scratch working directory with their own agent and sessions folders.
class TaskRecords : public test_support::KivoTree {};

using namespace cp_test;
using S = ControlTaskStatus;

ControlTask task(std::string session_id, S status, std::uint64_t artifacts = 0) {
    ControlTask t;
    t.id = "task-" + session_id;
    t.session_id = session_id;
    t.session_path = "/s/" + session_id + ".jsonl";
    t.workspace_path = "/work/proj";
    t.title = "Title " + session_id;
    t.workspace = "proj";
    t.owner = "main";
    t.runtime_label = "openai / gpt-4o";
    t.status = status;
    t.priority = "High";
    t.next_action = "next";
    t.acceptance_criteria = "accept";
    t.artifact_count = artifacts;
    return t;
}

TEST_F(TaskRecords, Slugs) {
    EXPECT_EQ(session_slug("0f8fad5b-d9cb-469f-a165-70867728950e"), "0f8fad5b_d9cb_469f_a165_70867728950e");
    EXPECT_EQ(session_slug("--a..b--"), "a_b");
    EXPECT_EQ(session_slug("é"), "");
    EXPECT_EQ(session_slug("a__b_ é c"), "a_b_c");
}

TEST_F(TaskRecords, RecordTimes) {
    EXPECT_EQ(record_time_text(kNow), "2024-05-02T13:05:09.042Z");
    EXPECT_EQ(record_time_text(-5), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(record_time_text(0), "1970-01-01T00:00:00.000Z");
}

TEST_F(TaskRecords, WhoQualifies) {
    EXPECT_TRUE(task_qualifies(task("a", S::Running, 1)));
    EXPECT_FALSE(task_qualifies(task("a", S::Running)));
    EXPECT_FALSE(task_qualifies(task("a", S::Intake)));
    for (S s : {S::AwaitingApproval, S::Verifying, S::Completed, S::Failed}) EXPECT_TRUE(task_qualifies(task("a", s)));
}

TEST_F(TaskRecords, GoldenRecord) {
    auto t = task("0f8fad5b-d9cb-469f-a165-70867728950e", S::Failed);
    t.blocked_reason = "The recent thread contains a failure signal and needs recovery handling.";
    const std::vector<ControlArtifact> evidence{
        {"x-art-0", "x", ControlArtifactKind::BashResult, "Permission denied", "u", ControlArtifactState::Failed, "l"}};
    EXPECT_EQ(task_record(t, evidence, "sys-1", record_time_text(kNow)).to_written_form(), R"({
  "id": "desktop_task_0f8fad5b_d9cb_469f_a165_70867728950e",
  "system_id": "sys-1",
  "task_summary": "Title 0f8fad5b-d9cb-469f-a165-70867728950e",
  "artifact_type": "varnock_operator_task",
  "schema": "varnock_operator_task",
  "session_id": "0f8fad5b-d9cb-469f-a165-70867728950e",
  "execution_target": "local",
  "branch_id": null,
  "snapshot_id": null,
  "status": "draft",
  "created_at": "2024-05-02T13:05:09.042Z",
  "updated_at": "2024-05-02T13:05:09.042Z",
  "inputs": [
    {
      "key": "workspace",
      "value": "proj"
    },
    {
      "key": "owner",
      "value": "main"
    },
    {
      "key": "runtime",
      "value": "openai / gpt-4o"
    },
    {
      "key": "priority",
      "value": "High"
    }
  ],
  "decisions": [
    {
      "key": "status",
      "value": "failed"
    },
    {
      "key": "next_action",
      "value": "next"
    },
    {
      "key": "blocked_reason",
      "value": "The recent thread contains a failure signal and needs recovery handling."
    },
    {
      "key": "acceptance",
      "value": "accept"
    }
  ],
  "deliverables": [
    {
      "title": "Session thread",
      "content": null,
      "path": "/s/0f8fad5b-d9cb-469f-a165-70867728950e.jsonl",
      "visible": true
    },
    {
      "title": "Workspace",
      "content": null,
      "path": "/work/proj",
      "visible": true
    }
  ],
  "evidence": [
    {
      "key": "bash_result",
      "value": "Permission denied"
    }
  ],
  "next_steps": [],
  "tags": [
    "desktop",
    "failed",
    "main"
  ]
})");
}

TEST_F(TaskRecords, StatusesMapToRecordStatuses) {
    using AS = workspace::ArtifactStatus;
    const std::vector<std::pair<S, AS>> cases{{S::AwaitingApproval, AS::ReadyForReview}, {S::Verifying, AS::ReadyForReview},
                                              {S::Completed, AS::Complete},             {S::Archived, AS::Complete},
                                              {S::Running, AS::Draft},                  {S::Blocked, AS::Draft}};
    for (const auto& [status, expected] : cases) {
        const auto r = task_record(task("a", status), {}, "s", "t");
        EXPECT_EQ(r.status, expected);
        EXPECT_EQ(r.decisions[2].value, "none");
    }
}

class TaskRecordFiles : public test_support::KivoTree {
protected:
    std::filesystem::path library() const { return kivo() / "artifacts"; }
    std::vector<std::string> files(const std::string& system) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(library() / system, ec))
            out.push_back(e.path().filename().string());
        std::ranges::sort(out);
        return out;
    }
};

TEST_F(TaskRecordFiles, CollidingNamesNeverOverwriteAnotherSession) {
    const std::vector<ControlTask> tasks{task("a-b", S::Failed), task("a.b", S::Failed), task("c", S::Completed),
                                         task("d", S::Intake)};
    std::vector<std::vector<ControlArtifact>> evidence(2);
    evidence[1] = {{"task-x-art-0", "task-x", ControlArtifactKind::Transcript, "second session's turn", "u",
                    ControlArtifactState::Pending, "l"}};
    ASSERT_TRUE(write_task_records({tasks, evidence, library(), "sys"}, fixed_env()));
    EXPECT_EQ(files("sys"), (std::vector<std::string>{"desktop_task_a_b.json", "desktop_task_c.json"}));
    const auto kept = workspace::Artifact::deserialize(test_support::read_file(library() / "sys" / "desktop_task_a_b.json"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->session_id, "a-b");
    EXPECT_TRUE(kept->evidence.empty());  // evidence goes by position, not by the shared id text
}

TEST_F(TaskRecordFiles, FailureStopsTheStepAndLeavesNoTemporaryFile) {
    test_support::write_file(library() / "sys" / "desktop_task_b.json" / "inner", "a folder in the way");
    const std::vector<ControlTask> tasks{task("a", S::Failed), task("b", S::Failed), task("c", S::Failed)};
    EXPECT_FALSE(write_task_records({tasks, {}, library(), "sys"}, fixed_env()));
    EXPECT_EQ(files("sys"), (std::vector<std::string>{"desktop_task_a.json", "desktop_task_b.json"}));
    // A system id that is not a plain folder name writes nothing.
    EXPECT_FALSE(write_task_records({tasks, {}, library(), "../escape"}, fixed_env()));
    EXPECT_FALSE(std::filesystem::exists(kivo() / "escape"));
}

}  // namespace task_records_test
}  // namespace desktop::control_plane
