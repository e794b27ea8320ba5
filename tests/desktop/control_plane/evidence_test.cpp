/*
 * Checks the two sources of evidence, which both end up as ControlArtifact values. Transcript
 * turns are given a kind first and then a state that depends on it, and are grouped by task with
 * the latest turn first. Stored library records are mapped one at a time from their status, text
 * and attached entries. A final test covers the sort that orders artifacts by their time label.
 */
#include "desktop/control_plane/evidence.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class TranscriptEvidence : public test_support::KivoTree {};

class LibraryEvidence : public test_support::KivoTree {};

using namespace cp_test;
using K = ControlArtifactKind;
using St = ControlArtifactState;

TEST_F(TranscriptEvidence, KindsAndStates) {
    struct Case {
        std::string role, content;
        K kind;
        St state;
    };
    // Letter case is ignored in the content, as "PASSED" and "FAILED" show, but not in the role:
    // "tool · lower" is no tool. A failure is read from the content alone, so a role ending in
    // "error" with "no match" stays Verified.
    const std::vector<Case> cases{
        {"Compaction", "older work", K::HandoffNote, St::Verified},
        {"Summary", "branch", K::HandoffNote, St::Verified},
        {"Bash", "Permission denied", K::BashResult, St::Failed},
        {"Tool · pytest", "All Tests PASSED", K::TestResult, St::Verified},
        {"Tool · grep · error", "no match", K::ToolLog, St::Verified},
        {"Tool · cargo", "assertion panic", K::TestResult, St::Failed},
        {"tool · lower", "x", K::Transcript, St::Pending},
        {"Assistant", "decided", K::DecisionNote, St::Verified},
        {"Assistant", "it FAILED", K::DecisionNote, St::Failed},
        {"You", "hello", K::Transcript, St::Pending},
        {"Custom · note", "an Error here", K::Transcript, St::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role + " / " + c.content);
        // The kind is passed on because it settles the state when the content has no telling word:
        // a decision note is Verified, a plain transcript Pending.
        const K kind = transcript_kind(c.role, c.content);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(transcript_state(kind, c.content), c.state);
    }
}

TEST_F(TranscriptEvidence, LastThreeTurnsOfTheFirstSixTasks) {
    // Seven tasks go one past the limit of six. The last one has a preview too, so its empty
    // result comes from the limit alone.
    std::vector<ControlTask> tasks(7);
    PreviewMap previews;
    for (int i = 0; i < 7; ++i) {
        tasks[i].id = "task-" + std::to_string(i);
        tasks[i].session_path = "/s/" + std::to_string(i);
        previews[tasks[i].session_path] = preview({turn("You", "old"), turn("Assistant", "plan", "09:00"),
                                                   turn("Tool · test", "all tests passed", "09:01"),
                                                   turn("You", "thanks", "09:02")});
    }
    // No preview exists under this path, which must give an empty list and not shift the later
    // tasks.
    tasks[1].session_path = "/s/none";
    previews["/s/2"] = preview({turn("You", "a"), turn("Assistant", "b")});
    // The body is the summary even when the turn has blocks.
    previews["/s/0"].turns[3].blocks = {TurnParagraph{"block text"}};

    const auto per_task = transcript_artifacts(tasks, previews);
    // The outer list keeps one slot per task, so positions match the task list even where a slot
    // is empty.
    ASSERT_EQ(per_task.size(), 7u);
    const auto& first = per_task[0];
    ASSERT_EQ(first.size(), 3u);
    // Numbering runs backwards from the latest turn: "thanks" is art-0, the test output art-1 and
    // "plan" art-2, while "old" falls outside the last three.
    EXPECT_EQ(first[0], (ControlArtifact{"task-0-art-0", "task-0", K::Transcript, "thanks", "/s/0", St::Pending, "09:02"}));
    EXPECT_EQ(first[1].id, "task-0-art-1");
    EXPECT_EQ(first[1].kind, K::TestResult);
    EXPECT_EQ(first[1].state, St::Verified);
    EXPECT_EQ(first[2].id, "task-0-art-2");
    EXPECT_EQ(first[2].kind, K::DecisionNote);
    EXPECT_TRUE(per_task[1].empty());
    // With just two turns, both are taken.
    EXPECT_EQ(per_task[2].size(), 2u);
    EXPECT_TRUE(per_task[6].empty());
}

// The record starts without a session, decisions, evidence or deliverables, so each case below
// adds just the piece that should tip the result.
workspace::Artifact record(std::string id, workspace::ArtifactStatus status, std::string updated) {
    workspace::Artifact r;
    r.id = std::move(id);
    r.task_summary = "Refactor parser";
    r.status = status;
    r.updated_at = std::move(updated);
    return r;
}

TEST_F(LibraryEvidence, KindsSummariesAndStates) {
    using AS = workspace::ArtifactStatus;
    auto complete = record("a", AS::Complete, "t");
    auto a = library_artifact(complete, "/lib/a.json");
    EXPECT_EQ(a.kind, K::HandoffNote);
    EXPECT_EQ(a.state, St::Verified);
    // With no session id, the task summary fills in as the task id and also serves as the summary.
    EXPECT_EQ(a.task_id, "Refactor parser");
    EXPECT_EQ(a.summary, "Refactor parser");
    EXPECT_EQ(a.uri, "/lib/a.json");

    auto draft = record("b", AS::Draft, "t");
    draft.session_id = "sess";
    draft.decisions = {{"status", "draft"}};
    // The first deliverable has text and no path, the second a path and no text. The path is the
    // one expected as the summary.
    draft.deliverables = {{"Notes", "text", std::nullopt, true}, {"Patch", std::nullopt, "/tmp/p.diff", true}};
    a = library_artifact(draft, "u");
    EXPECT_EQ(a.kind, K::DecisionNote);
    EXPECT_EQ(a.state, St::Pending);
    EXPECT_EQ(a.summary, "/tmp/p.diff");
    EXPECT_EQ(a.task_id, "sess");

    auto tested = record("c", AS::Complete, "t");
    // The word "Tests" in the summary outranks the Complete status, which gave a handoff note
    // above.
    tested.task_summary = "Run Tests";
    EXPECT_EQ(library_artifact(tested, "u").kind, K::TestResult);
    auto asserted = record("d", AS::ReadyToPublish, "t");
    // The second entry alone makes this a test result, so the evidence is searched past its first
    // entry, while the summary still comes from that first one.
    asserted.evidence = {{"log", "x"}, {"log", "ASSERT ok"}};
    a = library_artifact(asserted, "u");
    EXPECT_EQ(a.kind, K::TestResult);
    EXPECT_EQ(a.summary, "x");
    EXPECT_EQ(a.state, St::Pending);
    // With no decisions, no mention of tests and no Complete status, the tool log is what remains.
    EXPECT_EQ(library_artifact(record("e", AS::ReadyForReview, "t"), "u").kind, K::ToolLog);
}

TEST_F(LibraryEvidence, SortIsByLabelNewestFirstAndStable) {
    std::vector<ControlArtifact> list(4);
    // Entry 3 is the latest and entry 1 follows. Entries 0 and 2 share a label and must keep their
    // given order, hence "3102".
    const char* labels[] = {"2024-05-01T23:00:00Z", "2024-05-02T08:00:00Z", "2024-05-01T23:00:00Z",
                            "2024-05-02T13:05:09.042Z"};
    for (int i = 0; i < 4; ++i) {
        list[i].id = std::to_string(i);
        list[i].created_at_label = labels[i];
    }
    sort_artifacts(list);
    std::string order;
    for (const auto& a : list) order += a.id;
    EXPECT_EQ(order, "3102");
}

}  // namespace
}  // namespace desktop::control_plane
