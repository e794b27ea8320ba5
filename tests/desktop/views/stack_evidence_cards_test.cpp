/*
 * Checks the text and button messages of two desktop views, the control plane stack and the
 * evidence board. Each test fills a DesktopSnapshot, turns it into an app with
 * test_support::app_of, builds an element tree from that app and searches the tree for exact
 * strings. A tree is built from the app as it stands, so a changed snapshot or language draft
 * shows only after the view is built again. Button tests compare the message a press yields and do
 * not apply it to the app.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_control.hpp"
#include "ui/testing.hpp"

namespace stack_evidence_cards_test {

using desktop::ChannelBindingSummary;
using desktop::ControlArtifact;
using desktop::ControlArtifactKind;
using desktop::ControlArtifactState;
using desktop::ControlSection;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::OpenPath;
using desktop::SelectTab;
using desktop::Tab;
using desktop::views::Element;
using desktop::views::ViewContext;
using ui::testing::has_text;
using ui::testing::press;

// A fixed clock in milliseconds, handed to the view through ViewContext. Ages are written as
// offsets from it, so the relative time labels do not depend on when the test runs.
constexpr std::int64_t kNow = 1'800'000'000'000;

Element stack(const DesktopApp& app) { return desktop::views::view_control_plane_stack(app, ViewContext{kNow, {}}); }

ChannelBindingSummary binding(std::string name, bool enabled, std::string status) {
    ChannelBindingSummary b;
    // The id has to be built before the next line moves name away; in the other order it would be
    // made from a moved-from string.
    b.id = name + "-id";
    b.name = std::move(name);
    b.enabled = enabled;
    b.status = std::move(status);
    return b;
}

TEST(ControlPlaneStack, EmptyPlaneAndNoSystemShowZerosAndFallbacks) {
    DesktopSnapshot s;
    // Two hours is 2 * 3,600,000 = 7,200,000 ms, which the view words as "2 小时前". That age label
    // is Chinese even though the rest of the tree is in English.
    s.runtime.checked_at_ms = kNow - 2 * 3'600'000;
    const Element tree = stack(test_support::app_of(s));
    // The snapshot holds nothing but a heartbeat time, so these strings are the fallbacks. The
    // eight tools are listed although the snapshot names none, and an unset port is printed as 0
    // in the bridge address.
    for (std::string_view text :
         {"Capability map", "Ingress / brain / execution / evidence", "0 ingress", "0 enabled", "8 local tools",
          "0 tasks / 0 workers", "0 enabled routes · No configured ingress", "0 memory · 0 daily notes · 0 skills",
          "0 automations · 0 sessions · 0 providers ready", "0 verified · 0 approvals · 0 artifact pages",
          "8 built-ins · read · bash · edit · write · grep · find · ls · hashline_edit",
          "0 ready · 0 send-only · 0 partial · 0 blockers", "Disabled · http://127.0.0.1:0 · 0 bridge / 0 rpc",
          "Disabled · Disabled", "0 desktop processes · heartbeat 2 小时前", "Actual surfaces"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

TEST(ControlPlaneStack, IngressNamesAreSortedOnceAndCountsCoverEveryBinding) {
    DesktopSnapshot s;
    // Four bindings carry three distinct names. The total counts bindings, so it says 4, while the
    // name list drops the second Telegram. Order is by character code, which puts "feishu" last
    // because lowercase letters follow uppercase ones. Disabled bindings are still named after "0
    // enabled routes".
    s.context.channel_bindings = {binding("Telegram", false, "disabled"), binding("QQ", false, "disabled"),
                                  binding("Telegram", false, "disabled"), binding("feishu", false, "disabled")};
    Element tree = stack(test_support::app_of(s));
    EXPECT_TRUE(has_text(tree, "4 ingress"));
    EXPECT_TRUE(has_text(tree, "0 enabled"));
    EXPECT_TRUE(has_text(tree, "0 enabled routes · QQ · Telegram · feishu"));

    // Four of the five are enabled. Readiness is counted from the status alone: Chat is enabled
    // and Other is not, yet both have "needs_setup", which makes 2 blockers.
    s.context.channel_bindings = {binding("Telegram", true, "ready"), binding("QQ", true, "partial"),
                                  binding("Push", true, "send_only"), binding("Chat", true, "needs_setup"),
                                  binding("Other", false, "needs_setup")};
    tree = stack(test_support::app_of(s));
    EXPECT_TRUE(has_text(tree, "4 enabled"));
    EXPECT_TRUE(has_text(tree, "1 ready · 1 send-only · 1 partial · 2 blockers"));
}

TEST(ControlPlaneStack, WorkbenchRuntimeSecurityAndBridgeFigures) {
    DesktopSnapshot s;
    s.context.systems.emplace_back().id = "sys";
    desktop::ControlWorkbenchSystem& system = s.workbench.systems.emplace_back();
    // This id has to equal the one given to the context system above. The two records are joined
    // by it, and with a mismatch the automation and artifact page figures below would be zero.
    system.system_id = "sys";
    system.memory_partitions.resize(2);
    // The memory figure adds up entries across partitions: 2 + 3 = 5, not the 2 partitions.
    system.memory_partitions[0].entries.resize(2);
    system.memory_partitions[1].entries.resize(3);
    system.automations.resize(3);
    // Only enabled automations count, so three records with one switched on read as "1
    // automations".
    system.automations[0].enabled = true;
    system.artifacts.resize(4);
    // Two artifact lists feed one line of text. The four workbench artifacts above become "4
    // artifact pages", while these three control artifacts, less the one set to Pending, become "2
    // verified".
    s.control.artifacts.resize(3);
    s.control.artifacts[1].state = ControlArtifactState::Pending;
    s.control.approvals.resize(2);
    s.control.tasks.resize(7);
    s.context.workspace_daily_memory_note_count = 9;
    s.context.discovered_skills.resize(5);
    s.stats.total_sessions = 11;
    s.runtime.bridge_processes = 1;
    s.runtime.rpc_processes = 2;
    s.runtime.desktop_processes = 3;
    // Ready and total provider counts differ so that a mix-up would show: 4 has to appear as ready
    // and 6 as targets.
    s.runtime.auth_ready_provider_count = 4;
    s.runtime.total_provider_count = 6;
    // An age of 30 seconds is worded as "刚刚更新" rather than as a number.
    s.runtime.checked_at_ms = kNow - 30'000;
    s.context.security.profile = "balanced";
    s.context.security.permission_decisions.resize(2);
    s.context.security.browser_automation = true;
    s.context.security.gateway.preset = desktop::GatewayPreset::Tailscale;
    s.context.security.gateway.health = desktop::GatewayHealth::NeedsAttention;
    s.context.local_bridge.enabled = true;
    s.context.local_bridge.port = 43115;
    // An enabled bridge with a device id reads "Linked". The end of this test clears the id and
    // expects "Local ready" for the same port.
    s.context.local_bridge.device_id = "dev-1";
    DesktopApp app = test_support::app_of(s);
    Element tree = stack(app);
    for (std::string_view text :
         {"7 tasks / 0 workers", "5 memory · 9 daily notes · 5 skills", "1 automations · 11 sessions · 4 providers ready",
          "2 verified · 2 approvals · 4 artifact pages", "5 discovered skills · 6 provider targets · 4 auth ready",
          "balanced policy · 2 decisions · browser enabled", "Linked · http://127.0.0.1:43115 · 1 bridge / 2 rpc",
          "Tailscale · Needs attention", "3 desktop processes · heartbeat 刚刚更新"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    // The expected value is a full message, so both the kind of message and the tab inside it must
    // match.
    EXPECT_EQ(press(tree, "Channels"), DesktopMessage(SelectTab{Tab::Channels}));
    EXPECT_EQ(press(tree, "Skills"), DesktopMessage(SelectTab{Tab::Skills}));
    EXPECT_EQ(press(tree, "Security bridge"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Artifact library"), DesktopMessage(desktop::SelectControlSection{ControlSection::Artifacts}));

    // Changing the draft does not alter the tree already built, hence the rebuild on the next
    // line. The figures stay the same and only the wording around them changes.
    app.drafts.language_draft = "zh-CN";
    tree = stack(app);
    for (std::string_view text : {"能力地图", "已配对 · http://127.0.0.1:43115 · 1 个 bridge / 2 个 rpc",
                                  "balanced 策略 · 2 条决策 · 浏览器 已启用", "Tailscale 远程 · 需要处理", "实际能力面",
                                  "7 个任务 / 0 个 Worker"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(press(tree, "接入"), DesktopMessage(SelectTab{Tab::Channels}));

    s.context.local_bridge.device_id.reset();
    s.context.security.browser_automation = false;
    // A new app is made from the snapshot here. The Chinese draft was set on the earlier app
    // alone, so the text is English again.
    tree = stack(test_support::app_of(s));
    EXPECT_TRUE(has_text(tree, "Local ready · http://127.0.0.1:43115 · 1 bridge / 2 rpc"));
    EXPECT_TRUE(has_text(tree, "balanced policy · 2 decisions · browser off"));
}

TEST(ControlPlaneStack, SystemWithoutWorkbenchRecordCountsNothingOfIt) {
    DesktopSnapshot s;
    s.context.systems.emplace_back().id = "a";
    desktop::ControlWorkbenchSystem& other = s.workbench.systems.emplace_back();
    // The only workbench record belongs to "b" while the only context system is "a". Its three
    // artifacts and one enabled automation must therefore not leak into the figures for "a".
    other.system_id = "b";
    other.artifacts.resize(3);
    other.automations.resize(1);
    other.automations[0].enabled = true;
    const Element tree = stack(test_support::app_of(s));
    EXPECT_TRUE(has_text(tree, "0 automations · 0 sessions · 0 providers ready"));
    EXPECT_TRUE(has_text(tree, "0 verified · 0 approvals · 0 artifact pages"));
}

// Most text fields are derived from the id, so a test can tell from a string which card was drawn.
// The uri is the same for each artifact unless the caller passes one.
ControlArtifact artifact(std::string id, ControlArtifactState state, std::string uri = "/ws/.kivo/evidence/log.txt") {
    ControlArtifact a;
    a.id = id;
    a.task_id = "task-" + id;
    a.kind = ControlArtifactKind::ToolLog;
    a.summary = "summary " + id;
    a.uri = std::move(uri);
    a.state = state;
    a.created_at_label = "stamp " + id;
    return a;
}

TEST(EvidenceBoard, NoArtifactsGivesTheIntro) {
    const Element tree = desktop::views::view_evidence_board(test_support::app_of(DesktopSnapshot{}));
    EXPECT_TRUE(has_text(tree, "Evidence board"));
    EXPECT_TRUE(has_text(tree, "No retained artifacts are visible yet. Run a task and the control plane will surface "
                               "evidence here."));
    // The heading of the filled board must be missing, which shows that the intro replaces the
    // board and is not merely added to it.
    EXPECT_FALSE(has_text(tree, "Verified / pending / failed"));
}

TEST(EvidenceBoard, CountsAllButCardsTheFirstSix) {
    using S = ControlArtifactState;
    DesktopSnapshot s;
    // Verified stands at indexes 0, 2, 4, 5 and 7, Pending at 1 and 6, and Failed at 3, giving 5,
    // 2 and 1. Indexes 6 and 7 get no card, so counting just the drawn cards would give 4, 1 and
    // 1.
    const S states[] = {S::Verified, S::Pending, S::Verified, S::Failed, S::Verified, S::Verified, S::Pending, S::Verified};
    // The bound 8 is the length of states. Raising it without adding states would read past the
    // end of the array.
    for (int i = 0; i < 8; ++i) s.control.artifacts.push_back(artifact(fmt::format("a{}", i), states[i]));
    s.context.artifact_library_path = "/ws/.kivo/artifacts";
    // An empty path does not remove the button; the press below still yields OpenPath with an
    // empty string.
    s.context.control_plane_state_path = "";
    const Element tree = desktop::views::view_evidence_board(test_support::app_of(s));
    for (std::string_view text : {"5 verified", "2 pending", "1 failed", "summary a5", "stamp a0", "task-a0", "log.txt",
                                  "Verified = completion proof; Pending = work signal; Failed = negative proof"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_FALSE(has_text(tree, "summary a6"));
    // Each artifact has the ToolLog kind and a card shows its label once, so six exact matches
    // mean six cards.
    EXPECT_EQ(std::ranges::count(ui::testing::texts(tree), std::string("Tool log")), 6);
    EXPECT_EQ(press(tree, "Open artifact library"), DesktopMessage(OpenPath{"/ws/.kivo/artifacts"}));
    EXPECT_EQ(press(tree, "Open control state"), DesktopMessage(OpenPath{""}));
    EXPECT_EQ(press(tree, "Open evidence"), DesktopMessage(OpenPath{"/ws/.kivo/evidence/log.txt"}));
}

TEST(EvidenceBoard, SourceWithoutAFileNameIsTheShortenedPath) {
    DesktopSnapshot s;
#ifndef _WIN32  // a name that is no UTF-8 only exists on POSIX; Windows names are UTF-16
    // The root is 1 + 60 + 1 = 62 characters, well over the limit of 42 used below, so the middle
    // has to be cut. The byte \xff is not valid UTF-8 by itself.
    const std::string long_root = "/" + std::string(60, 'r') + "/";
    s.control.artifacts = {artifact("a", ControlArtifactState::Pending, long_root + "\xff")};
    const Element tree = desktop::views::view_evidence_board(test_support::app_of(s));
    // The shown text replaces the bad byte with U+FFFD before shortening. The message checked next
    // keeps the original bytes, since a path with the replacement character would name a different
    // file.
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(long_root + "\uFFFD", 42)));
    EXPECT_EQ(press(tree, "Open evidence"), DesktopMessage(OpenPath{long_root + "\xff"}));
#endif

    // A bare root has no file name either, but it is short enough to be shown whole.
    s.control.artifacts = {artifact("b", ControlArtifactState::Failed, "/")};
    EXPECT_TRUE(has_text(desktop::views::view_evidence_board(test_support::app_of(s)), "/"));
}

TEST(EvidenceBoard, KindAndStateLabelsInBothLanguages) {
    struct Case {
        ControlArtifactKind kind;
        std::string_view en, zh;
    };
    const Case kinds[] = {{ControlArtifactKind::Transcript, "Transcript", "会话记录"},
                          {ControlArtifactKind::ToolLog, "Tool log", "工具日志"},
                          {ControlArtifactKind::BashResult, "Bash result", "命令输出"},
                          {ControlArtifactKind::DecisionNote, "Decision note", "决策记录"},
                          {ControlArtifactKind::TestResult, "Test result", "测试结果"},
                          {ControlArtifactKind::HandoffNote, "Handoff", "交接记录"}};
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    for (const Case& c : kinds) {
        // An empty draft gives English labels here and "zh" gives Chinese ones.
        app.drafts.language_draft = "";
        EXPECT_EQ(desktop::views::evidence_kind_label(app, c.kind), c.en);
        app.drafts.language_draft = "zh";
        EXPECT_EQ(desktop::views::evidence_kind_label(app, c.kind), c.zh);
    }
    // This relies on the loop having left the draft at "zh" in its last pass.
    EXPECT_EQ(desktop::views::evidence_state_label(app, ControlArtifactState::Pending), "待确认");

    DesktopSnapshot s;
    s.control.artifacts = {artifact("a", ControlArtifactState::Verified)};
    s.control.artifacts[0].kind = ControlArtifactKind::HandoffNote;
    // Chinese is chosen here through the snapshot's default language, not by setting the draft,
    // and the word "chinese" is accepted as well as the codes used elsewhere.
    s.context.defaults.desktop_language = "chinese";
    const Element tree = desktop::views::view_evidence_board(test_support::app_of(s));
    for (std::string_view text : {"证据板", "已验证 / 待确认 / 失败", "交接记录", "已验证", "1 条已验证", "来源", "打开证据"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

}  // namespace stack_evidence_cards_test
