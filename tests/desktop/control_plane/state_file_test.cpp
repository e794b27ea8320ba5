#include "desktop/control_plane/state_file.hpp"
#include "desktop/control_plane/file_write.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class StateFile : public test_support::KivoTree {};

using namespace cp_test;

ControlPlaneSnapshot small_snapshot() {
    ControlPlaneSnapshot s;
    s.triage = ControlPlaneTriage{TriageSeverity::Strained, TriageDriver::ApprovalsWaiting,
                                  {TriageDriver::ApprovalsWaiting, TriageDriver::DoctrineIncomplete},
                                  ControlSection::Vault};
    s.readiness = {{"Runtime route", "openai / gpt-4o is ready for the default profile", ReadinessState::Ready,
                    Tab::Settings}};
    ControlTask t;
    t.id = "task-89abcdef";
    t.session_id = "0123456789abcdef";
    t.session_path = "/s/a.jsonl";
    t.workspace_path = "/work/proj";
    t.title = "Fix \"quotes\"";
    t.workspace = "proj";
    t.owner = "main";
    t.runtime_label = "openai / gpt-4o";
    t.status = ControlTaskStatus::Running;
    t.priority = "High";
    t.next_action = "Monitor the live run and keep evidence flowing";
    t.acceptance_criteria = "Keep a tool log, decision note, or test result attached to the active run.";
    t.artifact_count = 2;
    t.updated_at_ms = kNow;
    s.tasks = {t};
    s.approvals = {{"approval-security-override", "Dangerous execution override is enabled",
                    "Review extension policy before exposing the desktop to new operators.", "Security posture",
                    Tab::Security}};
    s.artifacts = {ControlArtifact{"art", "task", ControlArtifactKind::ToolLog, "never written", "u",
                                   ControlArtifactState::Verified, "l"}};
    return s;
}

TEST_F(StateFile, GoldenDocument) {
    EXPECT_EQ(serialize_control_plane_state(small_snapshot(), "sys-1", kNow), R"({
  "schema": "varnock.desktop.control_plane.v1",
  "system_id": "sys-1",
  "generated_at_ms": 1714655109042,
  "triage": {
    "severity": "strained",
    "primary_driver": "approvals_waiting",
    "drivers": [
      "approvals_waiting",
      "doctrine_incomplete"
    ],
    "action_target_kind": "control_section",
    "action_target_value": "vault"
  },
  "readiness": [
    {
      "title": "Runtime route",
      "detail": "openai / gpt-4o is ready for the default profile",
      "state": "ready",
      "action_tab": "Settings"
    }
  ],
  "tasks": [
    {
      "id": "task-89abcdef",
      "session_id": "0123456789abcdef",
      "session_path": "/s/a.jsonl",
      "workspace_path": "/work/proj",
      "title": "Fix \"quotes\"",
      "workspace": "proj",
      "owner": "main",
      "runtime_label": "openai / gpt-4o",
      "status": "running",
      "priority": "High",
      "next_action": "Monitor the live run and keep evidence flowing",
      "blocked_reason": null,
      "acceptance_criteria": "Keep a tool log, decision note, or test result attached to the active run.",
      "artifact_count": 2,
      "updated_at_ms": 1714655109042
    }
  ],
  "workers": [],
  "approvals": [
    {
      "id": "approval-security-override",
      "title": "Dangerous execution override is enabled",
      "reason": "Review extension policy before exposing the desktop to new operators.",
      "task_title": "Security posture",
      "action_tab": "Security"
    }
  ]
})");
}

TEST_F(StateFile, NoTriageAndTabTarget) {
    ControlPlaneSnapshot empty;
    const auto doc = serialize_control_plane_state(empty, "", 0);
    EXPECT_NE(doc.find("\"triage\": null,"), std::string::npos);
    EXPECT_NE(doc.find("\"readiness\": [],"), std::string::npos);
    EXPECT_NE(doc.find("\"approvals\": []\n}"), std::string::npos);
    empty.triage = ControlPlaneTriage{TriageSeverity::Critical, TriageDriver::HeartbeatBlocked,
                                      {TriageDriver::HeartbeatBlocked}, Tab::Security};
    const auto with_tab = serialize_control_plane_state(empty, "", 0);
    EXPECT_NE(with_tab.find("\"action_target_kind\": \"tab\",\n    \"action_target_value\": \"Security\""),
              std::string::npos);
}

class Persist : public test_support::KivoTree {};

bool platform_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(target, link, ec);
    return !ec;
}

TEST_F(Persist, CreatesTheFolderAndReplacesTheFile) {
    DesktopContext ctx;
    ctx.active_system_id = "sys-1";
    ctx.control_plane_state_path = (kivo() / "control-plane" / "operator-console.json").string();
    ASSERT_TRUE(persist(ctx, small_snapshot(), kNow));
    ASSERT_TRUE(persist(ctx, small_snapshot(), kNow + 1));
    const auto text = test_support::read_file(ctx.control_plane_state_path);
    EXPECT_EQ(text, serialize_control_plane_state(small_snapshot(), "sys-1", kNow + 1));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kivo() / "control-plane"), {}), 1);

    ctx.control_plane_state_path = "operator-console.json";
    EXPECT_EQ(persist(ctx, small_snapshot(), kNow).error(), "control-plane state has no parent directory");
    test_support::write_file(kivo() / "blocker", "x");
    ctx.control_plane_state_path = (kivo() / "blocker" / "sub" / "operator-console.json").string();
    const auto failed = persist(ctx, small_snapshot(), kNow);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("create control-plane directory ")) << failed.error();
}

TEST_F(Persist, NothingIsWrittenThroughALinkedFolderUnderTheWorkspace) {
    const auto outside = tmp / "outside";
    std::filesystem::create_directories(outside);
    struct Case {
        const char* linked;  // relative to the workspace, made a link to `outside`
        std::string target;  // relative to the workspace
    };
    const Case cases[] = {
        {".kivo/control-plane", ".kivo/control-plane/operator-console.json"},
        {".kivo/control-plane", ".kivo/control-plane/workers.json"},
        {".kivo", ".kivo/control-plane/operator-console.json"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(kivo());
        std::filesystem::create_directories((tmp / c.linked).parent_path());
        if (!platform_link(outside, tmp / c.linked)) GTEST_SKIP() << "links cannot be made here";
        DesktopContext ctx;
        ctx.control_plane_state_path = (tmp / c.target).string();
        const auto persisted = c.target.ends_with("workers.json") ? write_control_file(ctx.control_plane_state_path, "{}")
                                                                  : persist(ctx, small_snapshot(), kNow);
        ASSERT_FALSE(persisted) << c.linked;
        EXPECT_NE(persisted.error().find((tmp / c.linked).string() + " is a link"), std::string::npos)
            << persisted.error();
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << c.linked;
    }
}

}  // namespace
}  // namespace desktop::control_plane
