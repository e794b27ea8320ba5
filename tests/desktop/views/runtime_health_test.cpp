/*
 * Checks the runtime health panel and the helpers that format its counts, costs, notes and words.
 * Panel tests change a snapshot that starts without security findings, render it through panel,
 * and read rows by label, badges by tone and bullets by number. Because safe_snapshot shows
 * neither the security card nor the triage card, a test that adds one of them can count its
 * bullets without mixing in the other's. Tone 1 goes with good states such as Stable, tone 2 with
 * those that need attention.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/views/pages.hpp"
#include "desktop/views/runtime_health.hpp"
#include "health_fixture.hpp"

namespace runtime_health_test {

using namespace desktop;
using namespace desktop::views;
using health_fixture::badge_tone;
using health_fixture::chinese;
using health_fixture::count_text;
using health_fixture::safe_snapshot;
using test_support::app_of;
using ui::testing::has_text;
using ui::testing::press;

class RuntimeHealth : public test_support::KivoTree {
protected:
    static Element panel(const DesktopApp& app) { return view_runtime_health(app, ViewContext{}); }


    // The drivers must not be empty, since front() reads the first one.
    static ControlPlaneTriage triage(TriageSeverity severity, std::vector<TriageDriver> drivers,
                                     ControlActionTarget target) {
        ControlPlaneTriage t;
        t.severity = severity;
        // Has to run before the move in the next line, which leaves drivers without a dependable
        // first element.
        t.primary_driver = drivers.front();
        t.drivers = std::move(drivers);
        // The target is either a control section or a tab, and it decides which message the card's
        // button sends.
        t.action_target = target;
        return t;
    }
};

// The suffix is picked from the exact number, before rounding. So 999'999 is still below a
// million, is divided by a thousand to 999.999 and rounds to "1000.0K". B is the largest suffix,
// which is why the biggest 64-bit value keeps eleven digits in front of it.
TEST(CompactCount, OneDecimalWithASuffixFromAThousandOn) {
    struct Case {
        std::uint64_t n;
        const char* text;
    } cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1.0K"},        {1500, "1.5K"},
        {999'999, "1000.0K"}, {1'000'000, "1.0M"}, {999'999'999, "1000.0M"}, {2'500'000'000, "2.5B"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073.7B"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_compact_count(c.n), c.text) << c.n;
}

TEST(CostText, DecimalsShrinkAsTheAmountGrows) {
    struct Case {
        double cost;
        const char* text;
    } cases[] = {
        {0.0, "$0"},    {-3.0, "$0"},       {std::nan(""), "$0"}, {0.005, "$0.0050"},
        {0.25, "$0.250"}, {3.5, "$3.50"}, {1234.567, "$1234.57"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_cost(c.cost), c.text) << c.cost;
}

// Up to 24 sessions the note speaks of every indexed session, and from 25 on of the latest 24. The
// skipped part is added only when it is above zero, and with no sessions at all it is left out,
// even if 5 were skipped.
TEST(UsageNote, CoverageFollowsTheSessionCount) {
    struct Case {
        std::uint64_t sessions;
        std::uint64_t skipped;
        const char* text;
    } cases[] = {
        {0, 5, "No session telemetry is available yet."},
        {1, 0, "Telemetry from every indexed session"},
        {24, 0, "Telemetry from every indexed session"},
        {25, 0, "Recent telemetry from the latest 24 sessions"},
        {25, 3, "Recent telemetry from the latest 24 sessions · 3 skipped"},
        {2, 1, "Telemetry from every indexed session · 1 skipped"},
    };
    for (const Case& c : cases) {
        SnapshotStats stats;
        stats.total_sessions = c.sessions;
        stats.usage.skipped_sessions = c.skipped;
        EXPECT_EQ(usage_note(stats), c.text) << c.sessions << "/" << c.skipped;
    }
}

TEST_F(RuntimeHealth, EmptyIndexShowsZerosAndAStablePanel) {
    DesktopSnapshot s = safe_snapshot();
    // These figures contradict a total of zero sessions on purpose: the scope must read 0/0, not
    // 2/0.
    s.stats.usage.sampled_sessions = 2;  // left from an index that is now empty
    s.stats.usage.skipped_sessions = 1;
    const Element tree = panel(app_of(s));
    EXPECT_TRUE(has_text(tree, "Heart / Health / Efficiency"));
    EXPECT_TRUE(has_text(tree, "Runtime truth"));
    EXPECT_TRUE(has_text(tree, "Heart · Healthy"));
    EXPECT_TRUE(has_text(tree, "Network · Unknown"));
    EXPECT_TRUE(has_text(tree, "Usage scope · 0/0 sessions"));
    EXPECT_EQ(badge_tone(tree, "Security · Hardened"), 1);
    EXPECT_EQ(badge_tone(tree, "Stable"), 1);
    EXPECT_FALSE(has_text(tree, "Security next move")) << "no security card when hardened";
    EXPECT_FALSE(has_text(tree, "Next move")) << "no triage card without a triage";
    // The exact label matters: text_after looks for the row named Sessions, not for the scope
    // chip, which also contains the word.
    EXPECT_EQ(ui::testing::text_after(tree, "Sessions"), "0");
    EXPECT_EQ(ui::testing::text_after(tree, "Messages"), "0");
    EXPECT_EQ(ui::testing::text_after(tree, "Tokens"), "0");
    EXPECT_EQ(ui::testing::text_after(tree, "Cost"), "$0");
    EXPECT_EQ(ui::testing::text_after(tree, "Auth"), "0/0");
    EXPECT_EQ(ui::testing::text_after(tree, "Processes"), "0/0/0");
    EXPECT_EQ(ui::testing::text_after(tree, "Safety"), "Hardened");
    EXPECT_EQ(ui::testing::text_after(tree, "Usage note"), "No session telemetry is available yet.");
    EXPECT_EQ(ui::testing::text_after(tree, "Readiness spread"), "0 ready · 0 attention · 0 blocked");
    EXPECT_EQ(ui::testing::text_after(tree, "Control load"), "0 approvals · 0 workers need help · 0 blocked tasks");
    // This provider count is not the one in the Auth row, which reads 0/0 for the same snapshot.
    EXPECT_EQ(ui::testing::text_after(tree, "Permissions"), "0 saved decisions · 1 auth providers");
    // With no sessions there is nothing to divide by, so the average is a plain 0 without a
    // decimal.
    EXPECT_EQ(ui::testing::text_after(tree, "Storage"), "0 B · avg 0 messages / session");
    EXPECT_EQ(ui::testing::text_after(panel(chinese(app_of(safe_snapshot()))), "存储"), "0 B · 平均 0 条 / 会话");
}

// The scope sets sampled against total sessions, 24 of 30. Input and output give 1'500'000 tokens,
// shown as 1.5M; the cache figure joins reads and writes, 400 + 700 = 1100, shown as 1.1K.
TEST_F(RuntimeHealth, FiguresAddUpFromTheSnapshot) {
    DesktopSnapshot s = safe_snapshot();
    s.stats.total_sessions = 30;
    s.stats.total_messages = 45'000;
    s.stats.total_storage_bytes = 2048;
    // Clears what the fixture set, so that the expected sums rest only on the values below.
    s.stats.usage = {};
    s.stats.usage.sampled_sessions = 24;
    s.stats.usage.input_tokens = 1'200'000;
    s.stats.usage.output_tokens = 300'000;
    s.stats.usage.cache_read_tokens = 400;
    s.stats.usage.cache_write_tokens = 700;
    s.stats.usage.total_cost = 0.25;
    s.runtime.desktop_processes = 1;
    s.runtime.bridge_processes = 2;
    s.runtime.rpc_processes = 3;
    s.runtime.auth_ready_provider_count = 2;
    s.runtime.total_provider_count = 5;
    s.runtime.network_state = NetworkState::Limited;
    const Element tree = panel(app_of(s));
    EXPECT_TRUE(has_text(tree, "Usage scope · 24/30 sessions"));
    EXPECT_TRUE(has_text(tree, "Network · Limited"));
    EXPECT_EQ(ui::testing::text_after(tree, "Tokens"), "1.5M");
    EXPECT_EQ(ui::testing::text_after(tree, "Token mix"), "1.2M in · 300.0K out · 1.1K cache");
    EXPECT_EQ(ui::testing::text_after(tree, "Cost"), "$0.250");
    EXPECT_EQ(ui::testing::text_after(tree, "Processes"), "1/2/3");
    EXPECT_EQ(ui::testing::text_after(tree, "Auth"), "2/5");
    EXPECT_EQ(ui::testing::text_after(tree, "Sessions"), "30");
    EXPECT_EQ(ui::testing::text_after(tree, "Messages"), "45.0K");
    EXPECT_EQ(ui::testing::text_after(tree, "Usage note"), "Recent telemetry from the latest 24 sessions");
    const Element zh = panel(chinese(app_of(s)));
    // 45'000 messages over 30 sessions give 1500.0. The average is not shortened to 1.5K as the
    // message count is, and 2048 bytes read 2.0 KB because the unit is 1024.
    EXPECT_EQ(ui::testing::text_after(zh, "存储"), "2.0 KB · 平均 1500.0 条 / 会话");
    EXPECT_EQ(ui::testing::text_after(zh, "Token 结构"), "1.2M 输入 · 300.0K 输出 · 1.1K 缓存");
}

// Unsigned addition would wrap: input plus output would come to 4, and the cache sum to 0. Held at
// the maximum, both read 18446744073.7B. The input alone, 5 below the maximum, rounds to the same
// text.
TEST_F(RuntimeHealth, TokenSumsSaturateInsteadOfWrapping) {
    DesktopSnapshot s = safe_snapshot();
    s.stats.usage.input_tokens = std::numeric_limits<std::uint64_t>::max() - 5;
    s.stats.usage.output_tokens = 10;
    s.stats.usage.cache_read_tokens = std::numeric_limits<std::uint64_t>::max();
    s.stats.usage.cache_write_tokens = 1;
    const Element tree = panel(app_of(s));
    EXPECT_EQ(ui::testing::text_after(tree, "Tokens"), "18446744073.7B");
    EXPECT_EQ(ui::testing::text_after(tree, "Token mix"), "18446744073.7B in · 10 out · 18446744073.7B cache");
}

TEST_F(RuntimeHealth, FifthChipWarnsOnBlockedChecksOrWorkersNeedingHelp) {
    // Returns the label together with its tone, so a right word in the wrong colour fails too.
    // Anything but Stable is looked up as "Needs attention", and a missing badge then shows as an
    // unequal tone.
    auto chip_tone = [](const DesktopSnapshot& s) -> std::pair<std::string, std::optional<std::uint8_t>> {
        const Element tree = view_runtime_health(app_of(s), ViewContext{});
        if (has_text(tree, "Stable")) return {"Stable", badge_tone(tree, "Stable")};
        return {"Needs attention", badge_tone(tree, "Needs attention")};
    };
    DesktopSnapshot s = safe_snapshot();
    // Neither a check in Attention nor an idle worker is enough to warn. This state is the common
    // base, and each copy below changes one thing, so either cause is shown to be sufficient by
    // itself.
    s.control.readiness = {{"a", "", ReadinessState::Attention, Tab::Chat}, {"b", "", ReadinessState::Ready, Tab::Chat}};
    ControlWorker idle;
    idle.status = ControlWorkerStatus::Idle;
    s.control.workers = {idle};
    EXPECT_EQ(chip_tone(s), (std::pair<std::string, std::optional<std::uint8_t>>{"Stable", 1}));
    DesktopSnapshot blocked = s;
    blocked.control.readiness.push_back({"c", "", ReadinessState::Blocked, Tab::Chat});
    EXPECT_EQ(chip_tone(blocked), (std::pair<std::string, std::optional<std::uint8_t>>{"Needs attention", 2}));
    DesktopSnapshot drifting = s;
    drifting.control.workers[0].status = ControlWorkerStatus::NeedsAttention;
    EXPECT_EQ(chip_tone(drifting), (std::pair<std::string, std::optional<std::uint8_t>>{"Needs attention", 2}));
    EXPECT_EQ(ui::testing::text_after(view_runtime_health(app_of(blocked), ViewContext{}), "Readiness spread"),
              "1 ready · 1 attention · 1 blocked");
}

// Five drivers go in and the first three become bullets, in the order given. The primary driver
// supplies the headline and the next move, and the target supplies both the label and the message
// of the button.
TEST_F(RuntimeHealth, TriageCardShowsThreeDriversAndPointsAtTheTarget) {
    DesktopSnapshot s = safe_snapshot();
    ControlTask approval;
    approval.status = ControlTaskStatus::AwaitingApproval;
    s.control.tasks = {approval};
    // Two approvals against one waiting task keep two counts apart: the next move counts the
    // approvals and says 2, while the control load counts the tasks and says 1.
    s.control.approvals = {ControlApproval{}, ControlApproval{}};
    s.control.triage = triage(TriageSeverity::Strained,
                              {TriageDriver::ApprovalsWaiting, TriageDriver::DoctrineIncomplete,
                               TriageDriver::RouteGaps, TriageDriver::ChannelBlockers, TriageDriver::AuthGaps},
                              ControlSection::Memory);
    const Element tree = panel(app_of(s));
    EXPECT_TRUE(has_text(tree, "Human approvals are throttling flow"));
    EXPECT_TRUE(has_text(tree, "The system is live, but human approval is the current throughput limit."));
    EXPECT_EQ(badge_tone(tree, "Control plane · Strained"), 2);
    EXPECT_EQ(count_text(tree, "Control plane · Strained"), 2u) << "in the chip row and on the card";
    EXPECT_EQ(ui::testing::text_after(tree, "Next move"), "2 tasks are paused for human approval.");
    EXPECT_EQ(count_text(tree, "•"), 3u);
    EXPECT_TRUE(has_text(tree, "3 durable doctrine files are still missing."));
    EXPECT_FALSE(has_text(tree, "0 external routes still need setup or validation.")) << "fourth driver is cut";
    EXPECT_EQ(press(tree, "Memory"), DesktopMessage(OpenControlSection{ControlSection::Memory}));
    EXPECT_EQ(press(tree, "Refresh"), DesktopMessage(RequestRefresh{}));
    EXPECT_EQ(ui::testing::text_after(tree, "Control load"), "1 approvals · 0 workers need help · 0 blocked tasks");

    // A tab as the target sends SelectTab in place of OpenControlSection. A single driver gives a
    // single bullet.
    s.control.triage = triage(TriageSeverity::Blocked, {TriageDriver::BlockedTasks}, Tab::Agents);
    const Element zh = panel(chinese(app_of(s)));
    EXPECT_EQ(press(zh, "分工"), DesktopMessage(SelectTab{Tab::Agents}));
    EXPECT_EQ(press(zh, "刷新"), DesktopMessage(RequestRefresh{}));
    EXPECT_TRUE(has_text(zh, "任务分发已阻塞"));
    EXPECT_EQ(count_text(zh, "•"), 1u);
}

// Severity and driver choose the sentence together: ApprovalsWaiting has its own text when
// Strained, seen in the card test above, but gets the general one when Blocked. The general
// sentences for Blocked and Critical stay English in a Chinese app, so those rows expect English
// although chinese is true.
TEST_F(RuntimeHealth, TriageSummaryBySeverityAndDriver) {
    struct Case {
        TriageSeverity severity;
        TriageDriver driver;
        bool chinese;
        const char* text;
    } cases[] = {
        {TriageSeverity::Healthy, TriageDriver::Nominal, false,
         "Routes, worker lanes, and retained context are aligned for fresh work."},
        {TriageSeverity::Strained, TriageDriver::DailyLearningMissing, false,
         "Execution is available, but the learning loop is still incomplete."},
        {TriageSeverity::Strained, TriageDriver::NetworkOffline, false,
         "The stack is usable, but several signals are drifting outside the healthy range."},
        {TriageSeverity::Blocked, TriageDriver::ChannelBlockers, true, "当前存在明确阻塞项。先解除阻塞，再扩大任务分发。"},
        {TriageSeverity::Blocked, TriageDriver::ApprovalsWaiting, true,
         "A hard blocker exists. Remove it before increasing dispatch pressure."},
        {TriageSeverity::Critical, TriageDriver::RouteGaps, false,
         "Live work is being blocked by governance gaps. Repair routing and access first."},
        {TriageSeverity::Critical, TriageDriver::HeartbeatBlocked, true,
         "先修复桌面 / bridge / RPC 的运行拓扑，再相信任何自动化状态。"},
        {TriageSeverity::Critical, TriageDriver::BlockedTasks, true,
         "A critical control-plane fault exists and should be cleared before trusting execution."},
    };
    const DesktopApp en = app_of(safe_snapshot());
    const DesktopApp zh = chinese(app_of(safe_snapshot()));
    for (const Case& c : cases) {
        EXPECT_EQ(triage_summary(c.chinese ? zh : en, c.severity, c.driver), c.text);
    }
}

// Loosens more settings than the card has room for. Full machine access leads, giving the headline
// and the next move. Two bullets and three remedies are shown, and the Security button follows in
// addition to the three.
TEST_F(RuntimeHealth, SecurityCardOffersAtMostThreeRemediesThenSecurity) {
    DesktopSnapshot s = safe_snapshot();
    SecurityState& sec = s.context.security;
    sec.sandbox_mode = "full_access";
    sec.default_permissive = true;
    sec.allow_dangerous = true;
    sec.gateway.preset = GatewayPreset::Tailscale;
    // Asks for a gateway check as well, but the preset, gateway and bridge remedies come first and
    // use up the three places.
    sec.gateway.health = GatewayHealth::NeedsAttention;
    sec.conflict_guard = false;
    sec.browser_automation = true;
    s.context.local_bridge.enabled = true;
    s.context.local_bridge.device_id = "dev";
    const Element tree = panel(app_of(s));
    EXPECT_TRUE(has_text(tree, "Full machine access is active"));
    EXPECT_TRUE(has_text(tree, "The desktop currently has full machine access and should be narrowed first."));
    EXPECT_EQ(badge_tone(tree, "Security · Critical"), 2);
    EXPECT_EQ(ui::testing::text_after(tree, "Security next move"),
              "sandboxMode=full_access, so the desktop is no longer constrained to the workspace.");
    EXPECT_EQ(count_text(tree, "•"), 2u);
    EXPECT_TRUE(has_text(tree, "profile=safe · defaultPermissive=true · allowDangerous=true"));
    EXPECT_EQ(press(tree, "Lock safe preset"), DesktopMessage(ApplySecurityPreset{SecurityPreset::Safe}));
    EXPECT_EQ(press(tree, "Set local gateway"), DesktopMessage(ApplyGatewayPreset{GatewayPreset::LocalOnly}));
    EXPECT_EQ(press(tree, "Disable bridge"),
              DesktopMessage(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable}));
    EXPECT_EQ(ui::testing::find_button(tree, "Check gateway"), nullptr) << "the fourth remedy is cut";
    EXPECT_EQ(press(tree, "Security"), DesktopMessage(SelectTab{Tab::Security}));
    EXPECT_EQ(ui::testing::text_after(tree, "Safety"), "Critical");
}

// One saved permission that allows something is enough to leave the hardened state and bring up
// the card. The only finding is both the next move and the bullet, so its text appears twice, and
// its remedy opens the permissions file itself.
TEST_F(RuntimeHealth, SingleRiskGivesOneBulletAndItsRemedy) {
    DesktopSnapshot s = safe_snapshot();
    s.context.security.permission_decisions = {{"ext", "exec", true, ""}};
    const Element tree = panel(chinese(app_of(s)));
    EXPECT_EQ(badge_tone(tree, "安全 · 受控"), 2);
    EXPECT_EQ(count_text(tree, "•"), 1u);
    EXPECT_EQ(count_text(tree, "1 条允许授权已持久化到权限存储。"), 2u) << "next move and the one bullet";
    EXPECT_EQ(press(tree, "打开权限"), DesktopMessage(OpenPath{"/agent/permissions.json"}));
    EXPECT_EQ(press(tree, "安全"), DesktopMessage(SelectTab{Tab::Security}));
}

// Row labels and state words are translated, while "sessions", "Tokens" and the whole usage note
// stay English. The last check needs an exact label match, because the security chip starts with
// the same word as the Safety row.
TEST_F(RuntimeHealth, ChineseKeepsTheEnglishTechnicalTexts) {
    DesktopSnapshot s = safe_snapshot();
    s.stats.total_sessions = 3;
    s.stats.usage.sampled_sessions = 3;
    const Element tree = panel(chinese(app_of(s)));
    EXPECT_TRUE(has_text(tree, "心跳 / 健康 / 效率"));
    EXPECT_TRUE(has_text(tree, "统计范围 · 3/3 sessions"));
    EXPECT_TRUE(has_text(tree, "网络 · 未知"));
    EXPECT_EQ(ui::testing::text_after(tree, "Tokens"), "0");
    EXPECT_EQ(ui::testing::text_after(tree, "统计说明"), "Telemetry from every indexed session");
    EXPECT_EQ(badge_tone(tree, "稳定"), 1);
    EXPECT_EQ(ui::testing::text_after(tree, "安全"), "加固");
}

// The two apps differ only in language and hold the same network state, so the word must follow
// the state that is passed in and not the one in the app.
TEST_F(RuntimeHealth, NetworkWords) {
    const DesktopApp en = app_of({});
    const DesktopApp zh = chinese(app_of({}));
    struct Case {
        NetworkState state;
        const char *english, *chinese;
    } cases[] = {{NetworkState::Unknown, "Unknown", "未知"},
                 {NetworkState::Online, "Online", "在线"},
                 {NetworkState::Limited, "Limited", "受限"},
                 {NetworkState::Offline, "Offline", "离线"}};
    for (const Case& c : cases) {
        EXPECT_EQ(network_state_label(en, c.state), c.english);
        EXPECT_EQ(network_state_label(zh, c.state), c.chinese);
    }
}

}  // namespace runtime_health_test
