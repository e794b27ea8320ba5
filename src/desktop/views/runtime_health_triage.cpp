// The triage card of the runtime health panel: headline, summary, next move, the active
// drivers and the button to the place to act.

#include <algorithm>
#include <string_view>

#include "desktop/views/kit.hpp"
#include "desktop/views/runtime_health.hpp"
#include "desktop/views/state_kit.hpp"
#include "desktop/views/triage_texts.hpp"

namespace desktop::views {
namespace runtime_health_triage {

using M = DesktopMessage;
using D = TriageDriver;

// Holds one label in English and Chinese. Both members are views that own no text, so whatever
// they refer to must outlive the value. The tables below fill them from string literals, which
// last for the whole run, and can therefore return Words by value.
struct Words {
    std::string_view english;
    std::string_view chinese;
};

// The switch has no default label, so a compiler that checks enum switches can report a tab added
// without a name. A value that matches no case leaves the switch and gets the Chat pair.
Words tab_name(Tab tab) {
    switch (tab) {
        case Tab::Chat: return {"Chat", "对话"};
        case Tab::Sessions: return {"Sessions", "会话"};
        case Tab::Agents: return {"Agents", "分工"};
        case Tab::Channels: return {"Channels", "接入"};
        case Tab::Skills: return {"Skills", "技能"};
        case Tab::Automations: return {"Automations", "控制台"};
        case Tab::Security: return {"Security", "安全"};
        case Tab::Settings: return {"Settings", "设置"};
    }
    return {"Chat", "对话"};
}

// Kept apart from tab_name because a shared name can need another translation: Automations is
// "控制台" as a tab but "自动化" as a section. An unmatched value gets the Overview pair.
Words section_name(ControlSection section) {
    switch (section) {
        case ControlSection::Overview: return {"Overview", "总览"};
        case ControlSection::Systems: return {"Systems", "系统"};
        case ControlSection::Vault: return {"Vault", "Vault"};
        case ControlSection::Artifacts: return {"Artifacts", "证据"};
        case ControlSection::Memory: return {"Memory", "记忆"};
        case ControlSection::Automations: return {"Automations", "自动化"};
    }
    return {"Overview", "总览"};
}

// Depends on the driver alone, so a driver keeps its headline at every severity, and the summary
// under it carries the difference. An unmatched value reads like Nominal.
Words headline(D driver) {
    switch (driver) {
        case D::Nominal: return {"Control plane is healthy", "控制面稳定"};
        case D::HeartbeatBlocked: return {"Desktop runtime is split", "桌面运行面已分裂"};
        case D::GatewayInvalid: return {"Gateway configuration is invalid", "Gateway 配置无效"};
        case D::NetworkOffline: return {"Provider link is offline", "Provider 链路离线"};
        case D::HeartbeatDegraded: return {"Runtime heartbeat is degrading", "运行心跳正在降级"};
        case D::BlockedTasks: return {"Dispatch is blocked", "任务分发已阻塞"};
        case D::ReadinessBlocked: return {"A hard setup blocker exists", "基础配置存在硬阻塞"};
        case D::ReadinessAttention: return {"Setup needs tuning", "基础配置需要调优"};
        case D::AuthGaps: return {"Auth gaps are blocking lanes", "鉴权缺口正在阻塞分工"};
        case D::RouteGaps: return {"Route mapping is incomplete", "路由映射还不完整"};
        case D::ChannelBlockers: return {"External routes are blocked", "外部接入仍有阻塞"};
        case D::ApprovalsWaiting: return {"Human approvals are throttling flow", "人工审批正在限流"};
        case D::WorkersNeedAttention: return {"Worker lanes are drifting", "执行分工正在漂移"};
        case D::DoctrineIncomplete: return {"Durable doctrine is incomplete", "长期记忆骨架不完整"};
        case D::DailyLearningMissing: return {"Daily learning loop is missing", "每日学习回路未落地"};
    }
    return {"Control plane is healthy", "控制面稳定"};
}

// Used for TriageSeverity::Strained. Drivers without a text of their own share the default, so
// HeartbeatDegraded and ReadinessAttention both give the general line about drifting signals.
Words strained_summary(D primary) {
    switch (primary) {
        case D::ApprovalsWaiting:
            return {"The system is live, but human approval is the current throughput limit.",
                    "系统还能运行，但当前瓶颈已经变成人工审批速度。"};
        case D::WorkersNeedAttention:
            return {"Execution is moving, but several lanes now need intervention and retry supervision.",
                    "执行还在推进，但一部分分工已经需要干预和重试监督。"};
        case D::DoctrineIncomplete:
        case D::DailyLearningMissing:
            return {"Execution is available, but the learning loop is still incomplete.",
                    "执行面可用，但学习闭环还不完整，后续恢复成本会偏高。"};
        default:
            return {"The stack is usable, but several signals are drifting outside the healthy range.",
                    "系统可运行，但有若干信号已经偏离健康区间。"};
    }
}

constexpr std::string_view kHardBlocker = "A hard blocker exists. Remove it before increasing dispatch pressure.";

// The English sentence is the same for every driver, so on a blocked card it is the headline that
// tells AuthGaps from RouteGaps.
Words blocked_summary(D primary) {
    switch (primary) {
        case D::BlockedTasks:
        case D::ReadinessBlocked:
        case D::AuthGaps:
        case D::RouteGaps:
        case D::ChannelBlockers: return {kHardBlocker, "当前存在明确阻塞项。先解除阻塞，再扩大任务分发。"};
        default: return {kHardBlocker, kHardBlocker};
    }
}

constexpr std::string_view kCriticalFault =
    "A critical control-plane fault exists and should be cleared before trusting execution.";

// A driver's wording changes with severity: AuthGaps gives the governance text here, the hard
// blocker text when Blocked and the general drifting text when Strained. A driver not listed here
// gets kCriticalFault.
Words critical_summary(D primary) {
    switch (primary) {
        case D::HeartbeatBlocked:
            return {"Repair the desktop, bridge, and RPC topology before trusting automation state.",
                    "先修复桌面 / bridge / RPC 的运行拓扑，再相信任何自动化状态。"};
        case D::GatewayInvalid:
            return {"Fix the endpoint and auth posture before treating the control plane as safe.",
                    "先修复 endpoint 与鉴权策略，否则整个控制面的安全姿态不可信。"};
        case D::NetworkOffline:
            return {"Execution depends on live providers right now, so link loss must be cleared first.",
                    "当前依赖在线 Provider 的执行面已经失真，先恢复链路再继续执行。"};
        case D::AuthGaps:
        case D::RouteGaps:
        case D::ChannelBlockers:
            return {"Live work is being blocked by governance gaps. Repair routing and access first.",
                    "任务已经受到治理面缺口影响。先修路线和权限，再继续加负载。"};
        default: return {kCriticalFault, kCriticalFault};
    }
}

// Turns a pair into an owned string for the app's language, so the result no longer depends on the
// views.
std::string pick(const DesktopApp& app, Words words) { return app.localized(words.english, words.chinese); }

// Has to tell apart the same alternatives as action_target_name, since one gives the button its
// effect and the other its label. get_if yields null when the variant holds no Tab; std::get then
// expects a ControlSection and throws std::bad_variant_access if it finds something else.
M target_message(const ControlActionTarget& target) {
    if (const Tab* tab = std::get_if<Tab>(&target.variant())) return SelectTab{*tab};
    return OpenControlSection{std::get<ControlSection>(target.variant())};
}

}  // namespace runtime_health_triage

// Picks the table by the alternative the target holds: Tab::Security reads "Security" or "安全", and
// ControlSection::Memory reads "Memory" or "记忆".
std::string action_target_name(const DesktopApp& app, const ControlActionTarget& target) {
    using namespace runtime_health_triage;
    if (const Tab* tab = std::get_if<Tab>(&target.variant())) return pick(app, tab_name(*tab));
    return pick(app, section_name(std::get<ControlSection>(target.variant())));
}

std::string triage_headline(const DesktopApp& app, TriageDriver primary) {
    return runtime_health_triage::pick(app, runtime_health_triage::headline(primary));
}

// Severity selects the table and the primary driver selects the entry in it. Healthy has a single
// text and ignores the driver.
std::string triage_summary(const DesktopApp& app, TriageSeverity severity, TriageDriver primary) {
    using namespace runtime_health_triage;
    switch (severity) {
        case TriageSeverity::Healthy:
            return pick(app, {"Routes, worker lanes, and retained context are aligned for fresh work.",
                              "路由、执行分工和记忆闭环目前一致，可以继续接入新任务。"});
        case TriageSeverity::Strained: return pick(app, strained_summary(primary));
        case TriageSeverity::Blocked: return pick(app, blocked_summary(primary));
        case TriageSeverity::Critical: return pick(app, critical_summary(primary));
    }
    // Reached only by a severity value outside the four cases, which is then worded as if it were
    // Critical.
    return pick(app, critical_summary(primary));
}

// The text takes the width the bullet leaves over, so the two stay in separate columns.
Element bullet_row(std::string text) {
    return ui::row<DesktopMessage>(kit_text("•", 11, 1.3f, muted_text_color()),
                                   kit_text(std::move(text), 11, 1.2f, muted_text_color()).width(ui::Fill))
        .spacing(8);
}

// Headline, summary and next move come from primary_driver, while the bullets come from the
// drivers list. Nothing here filters that list, so if it contains the primary driver, the same
// detail appears in both places.
Element triage_card(const DesktopApp& app, const ViewContext& context, const ControlPlaneTriage& triage) {
    using namespace runtime_health_triage;
    auto heading = ui::row<M>(ui::column<M>(kit_text(triage_headline(app, triage.primary_driver), 14, 1.3f,
                                                     primary_text_color()),
                                            kit_text(triage_summary(app, triage.severity, triage.primary_driver), 11,
                                                     1.2f, muted_text_color()))
                                  .spacing(4),
                              control_plane_health_label(app, triage.severity))
                       .spacing(10)
                       .align_y(ui::Alignment::Center);
    auto bullets = ui::column<M>().spacing(6);
    // The template argument is spelled out because std::min cannot deduce one type from an
    // unsigned size and the int literal 3. Five drivers give three bullets; an empty list gives an
    // empty column.
    const std::size_t shown = std::min<std::size_t>(triage.drivers.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        // push is called on the moved-from column, so its result must be assigned back before the
        // next pass. The list's own order decides which drivers make the cut.
        bullets = std::move(bullets).push(bullet_row(triage_driver_detail(app, context, triage.drivers[i])));
    }
    // Label and message are both derived from the same action_target, which keeps the button's
    // name and destination in step. Refresh is offered at every severity.
    auto actions = ui::row<M>(action_button<M>(action_target_name(app, triage.action_target))
                                  .on_press(target_message(triage.action_target)),
                              action_button<M>(app.localized("Refresh", "刷新")).on_press(RequestRefresh{}))
                       .spacing(8);
    return ui::container<M>(
               ui::column<M>(std::move(heading),
                             key_value_row<M>(app.localized("Next move", "下一步"),
                                              triage_driver_detail(app, context, triage.primary_driver)),
                             std::move(bullets), std::move(actions))
                   .spacing(10))
        .style(ui::PanelStyle{})
        .padding({12, 14});
}

}  // namespace desktop::views
