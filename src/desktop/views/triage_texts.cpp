// Severity chip and driver sentences of the control-plane triage.

#include "desktop/views/triage_texts.hpp"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <string_view>

#include "desktop/lanes/route_checks.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace triage_texts {

// The English or the Chinese sentence, with `count` in its placeholder.
std::string counted(const DesktopApp& app, std::uint64_t count, fmt::format_string<std::uint64_t> english,
                    fmt::format_string<std::uint64_t> chinese) {
    // fmt::format_string<std::uint64_t> fits only a call whose argument is a plain std::uint64_t
    // rvalue. Passing `n` by name would deduce a reference type and not compile, hence the
    // temporaries.
    const std::uint64_t n = count;
    return app.is_chinese() ? fmt::format(chinese, std::uint64_t{n}) : fmt::format(english, std::uint64_t{n});
}

// The one counting helper behind the driver sentences. It makes a full pass over the vector, and
// an empty vector gives 0.
template <class T, class Pred>
std::uint64_t count_where(const std::vector<T>& items, Pred pred) {
    // std::ranges::count_if returns a signed difference type, while `counted` takes an unsigned
    // one. The cast loses nothing because a count is never negative.
    return static_cast<std::uint64_t>(std::ranges::count_if(items, pred));
}

// Counts the agent profiles for which route_auth_gap reports a gap.
std::uint64_t auth_gap_lanes(const DesktopApp& app) {
    const DesktopContext& context = app.snapshot->context;
    // The probe is how the lane check asks about credentials without knowing the app. It holds
    // `app` by reference and is used only during this call.
    const lanes::CredentialProbe probe = [&app](std::string_view provider) {
        return app.credentials->has_credential(provider);
    };
    return count_where(context.agent_profiles, [&](const AgentProfileSummary& profile) {
        return lanes::route_auth_gap(context, profile, probe);
    });
}

// Counts profiles by their route alone. No credential is consulted, which is the difference from
// auth_gap_lanes.
std::uint64_t route_gap_lanes(const DesktopApp& app) {
    const DesktopContext& context = app.snapshot->context;
    return count_where(context.agent_profiles,
                       [&](const AgentProfileSummary& profile) { return lanes::route_incomplete(context, profile); });
}

std::uint64_t missing_doctrine_files(const DesktopContext& context) {
    // Each flag adds 1 when its file exists. With the agents and memory files present and the
    // heartbeat file absent, `present` is 2 and the result is 1. A further file needs both a new
    // term here and a higher total in the return.
    const int present = int{context.workspace_agents_exists} + int{context.workspace_memory_exists} +
                        int{context.workspace_heartbeat_exists};
    return static_cast<std::uint64_t>(3 - present);
}

std::string daily_learning_text(const DesktopApp& app, const ViewContext& view) {
    const DesktopContext& context = app.snapshot->context;
    // The folder check is a callable that may be unset, and calling an empty one would fail.
    // Without it the text is the same as for a folder that doesn't exist.
    if (view.folder_exists && view.folder_exists(context.workspace_daily_memory_root)) {
        return counted(app, context.workspace_daily_memory_note_count,
                       "The daily learning log exists but only has {} retained notes so far.",
                       "每日学习目录已存在，但目前只有 {} 条记录。");
    }
    return app.localized("The daily learning log folder has not been created yet.", "每日学习目录还没有建立。");
}

}  // namespace triage_texts

std::string triage_severity_word(const DesktopApp& app, TriageSeverity severity) {
    // There is no default label, so a compiler that checks enum switches can point out a new
    // severity. A value outside these cases falls to the return below and reads as the gravest
    // level.
    switch (severity) {
        case TriageSeverity::Healthy: return app.localized("Healthy", "健康");
        case TriageSeverity::Strained: return app.localized("Strained", "偏紧");
        case TriageSeverity::Blocked: return app.localized("Blocked", "阻塞");
        case TriageSeverity::Critical: return app.localized("Critical", "严重");
    }
    return app.localized("Critical", "严重");
}

Element control_plane_health_label(const DesktopApp& app, TriageSeverity severity) {
    std::string text =
        fmt::format("{} · {}", app.localized("Control plane", "控制面"), triage_severity_word(app, severity));
    if (severity == TriageSeverity::Healthy) return success_badge_owned<DesktopMessage>(std::move(text));
    return warning_badge_owned<DesktopMessage>(std::move(text));
}

std::string triage_driver_detail(const DesktopApp& app, const ViewContext& context, TriageDriver driver) {
    using namespace triage_texts;
    using D = TriageDriver;
    // `snapshot.context` is the desktop's data, while the parameter `context` is the view's
    // environment. The two are easy to mix up below; only the daily learning case needs the
    // latter.
    const DesktopSnapshot& snapshot = *app.snapshot;
    const ControlPlaneSnapshot& control = snapshot.control;
    // The caller picks the driver, and nothing here tests whether it applies. The sentence is
    // worded from the present counts, so a driver without matching items would read "0 tasks ...".
    switch (driver) {
        case D::Nominal: break;
        case D::HeartbeatBlocked:
            return app.localized("Bridge or RPC is still active without a healthy desktop runtime heartbeat.",
                                 "Bridge 或 RPC 仍在活动，但桌面主运行时没有保持心跳。");
        case D::GatewayInvalid:
            return app.localized("The gateway endpoint, auth mode, or policy is invalid.",
                                 "Gateway 的入口、鉴权或策略存在无效配置。");
        case D::NetworkOffline:
            return app.localized("The network is offline, so live provider traffic is not dependable.",
                                 "网络处于离线状态，当前在线 Provider 无法稳定完成调用。");
        // This sentence quotes a word and not a number, so it can't go through `counted` and
        // chooses its language itself. The braces give `word` a scope of its own, which a
        // declaration inside a switch needs when further cases follow.
        case D::HeartbeatDegraded: {
            const std::string word = health_state_label(app, snapshot.runtime.heartbeat);
            return app.is_chinese()
                       ? fmt::format("运行心跳为 {}，需要先恢复网络或进程活性。", word)
                       : fmt::format("Runtime heartbeat is {} and should be stabilized before scaling load.", word);
        }
        case D::BlockedTasks:
            return counted(app,
                           count_where(control.tasks,
                                       [](const ControlTask& t) { return t.status == ControlTaskStatus::Blocked; }),
                           "{} tasks are hard-blocked and need structured recovery.",
                           "{} 个任务已进入阻塞态，需要先做结构化恢复。");
        // The two readiness drivers count separate states. With 2 checks blocked and 3 needing
        // attention, this sentence says 2 and the next one says 3.
        case D::ReadinessBlocked:
            return counted(app,
                           count_where(control.readiness,
                                       [](const ReadinessCheck& c) { return c.state == ReadinessState::Blocked; }),
                           "{} readiness checks are blocked.", "{} 项就绪检查处于阻塞状态。");
        case D::ReadinessAttention:
            return counted(app,
                           count_where(control.readiness,
                                       [](const ReadinessCheck& c) { return c.state == ReadinessState::Attention; }),
                           "{} readiness checks still need tuning.", "{} 项就绪检查需要继续调优。");
        case D::AuthGaps:
            return counted(app, auth_gap_lanes(app), "{} lanes have a route but no working auth yet.",
                           "{} 条分工已经有路由，但仍缺少可用鉴权。");
        case D::RouteGaps:
            return counted(app, route_gap_lanes(app), "{} lanes are missing a provider or model route.",
                           "{} 条分工缺少 provider 或 model 路由。");
        // The binding's status is text, not an enum, so only the exact spelling "needs_setup" is
        // counted.
        case D::ChannelBlockers:
            return counted(app,
                           count_where(snapshot.context.channel_bindings,
                                       [](const ChannelBindingSummary& b) { return b.status == "needs_setup"; }),
                           "{} external routes still need setup or validation.", "{} 个外部接入仍待配置或校验。");
        // The whole approvals list is counted without a filter, so each entry in it counts as
        // waiting.
        case D::ApprovalsWaiting:
            return counted(app, control.approvals.size(), "{} tasks are paused for human approval.",
                           "{} 项任务正在等待人工审批。");
        // Two states are added up here: 1 worker that needs attention and 2 that are blocked make
        // 3.
        case D::WorkersNeedAttention:
            return counted(app, count_where(control.workers, [](const ControlWorker& w) {
                               return w.status == ControlWorkerStatus::NeedsAttention ||
                                      w.status == ControlWorkerStatus::Blocked;
                           }),
                           "{} workers need intervention or retry supervision.",
                           "{} 个 worker 需要人工干预或重试监督。");
        case D::DoctrineIncomplete:
            return counted(app, missing_doctrine_files(snapshot.context), "{} durable doctrine files are still missing.",
                           "{} 个准则文件仍然缺失。");
        case D::DailyLearningMissing: return daily_learning_text(app, context);
    }
    // Nominal breaks out of the switch to get here, and so does a driver value without a case of
    // its own.
    return app.localized("Lanes, routes, memory, and evidence are aligned.", "分工、路由、记忆与证据链目前保持一致。");
}

}  // namespace desktop::views
