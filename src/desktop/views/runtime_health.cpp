// The runtime health panel of the Settings tab: heartbeat, network, usage coverage, the
// security posture, the control-plane triage, token and cost totals and four summary tiles.

#include <algorithm>
#include <fmt/format.h>

#include "desktop/common/byte_size.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/posture_texts.hpp"
#include "desktop/views/runtime_health.hpp"
#include "desktop/views/state_kit.hpp"
#include "desktop/views/triage_texts.hpp"

namespace desktop::views {
namespace runtime_health_view {

using M = DesktopMessage;

// Tallies taken from one control-plane snapshot and shared by the status chip and the summary
// tiles, so both speak of the same numbers. The first three count readiness checks, the next two
// count tasks and the last counts workers.
struct ControlCounts {
    std::uint64_t ready = 0;
    std::uint64_t attention = 0;
    std::uint64_t blocked = 0;
    std::uint64_t blocked_tasks = 0;
    std::uint64_t approvals = 0;
    std::uint64_t workers_needing_help = 0;
};

ControlCounts count_control(const ControlPlaneSnapshot& control) {
    ControlCounts c;
    for (const ReadinessCheck& check : control.readiness) {
        // Each check lands in exactly one bucket, so the three add up to the number of checks. The
        // final else takes every state other than Ready and Attention, which means a newly added
        // state would count as blocked until it gets a branch.
        if (check.state == ReadinessState::Ready) ++c.ready;
        else if (check.state == ReadinessState::Attention) ++c.attention;
        else ++c.blocked;
    }
    for (const ControlTask& task : control.tasks) {
        // A task has one status, so it raises at most one of these two counters; tasks in other
        // states are left out of both.
        if (task.status == ControlTaskStatus::Blocked) ++c.blocked_tasks;
        if (task.status == ControlTaskStatus::AwaitingApproval) ++c.approvals;
    }
    // Workers that need attention and workers that are blocked are merged into one figure. One of
    // each among five workers gives 2.
    c.workers_needing_help = static_cast<std::uint64_t>(std::ranges::count_if(control.workers, [](const ControlWorker& w) {
        return w.status == ControlWorkerStatus::NeedsAttention || w.status == ControlWorkerStatus::Blocked;
    }));
    return c;
}

// Joins a localized caption and a ready-made value with a dot, as in "Network · Online". The value
// is not translated here, so callers pass text already in the right language.
std::string labeled(const DesktopApp& app, std::string_view english, std::string_view chinese, std::string value) {
    return fmt::format("{} · {}", app.localized(english, chinese), value);
}

Element control_chip(const DesktopApp& app, const ControlPlaneSnapshot& control, const ControlCounts& counts) {
    // A triage, when present, decides the chip by its severity and the counts are ignored. Without
    // one, only blocked checks and workers needing help count against Stable: two checks at
    // Attention with both of those at zero still read Stable.
    if (control.triage) return control_plane_health_label(app, control.triage->severity);
    if (counts.blocked == 0 && counts.workers_needing_help == 0) {
        return success_badge<M>(app.localized("Stable", "稳定"));
    }
    return warning_badge<M>(app.localized("Needs attention", "需要处理"));
}

// "{sampled}/{total} sessions"; an empty index reads 0/0 whatever the sample says.
std::string usage_scope(const SnapshotStats& stats) {
    if (stats.total_sessions == 0) return "0/0 sessions";
    return fmt::format("{}/{} sessions", stats.usage.sampled_sessions, stats.total_sessions);
}

Element chip_row(const DesktopApp& app, const posture::SecurityPostureAssessment& posture,
                 const ControlCounts& counts) {
    // Borrows the snapshot through the app, so the pointer has to be set before any row is built.
    const DesktopSnapshot& s = *app.snapshot;
    return ui::row<M>(pill_owned<M>(labeled(app, "Heart", "心跳", health_state_label(app, s.runtime.heartbeat))),
                      pill_owned<M>(labeled(app, "Network", "网络", network_state_label(app, s.runtime.network_state))),
                      pill_owned<M>(labeled(app, "Usage scope", "统计范围",
                                            usage_scope(s.stats))),
                      security_posture_label(app, posture.level), control_chip(app, s.control, counts))
        .spacing(8);
}

std::uint64_t total_tokens(const UsageTelemetry& usage) {
    // Saturates at each step, so a sum too large for 64 bits stays at the maximum. Plain addition
    // would wrap and show a huge usage as a small one. Cache reads and writes are part of the
    // total, not only input and output.
    return saturating_add(saturating_add(saturating_add(usage.input_tokens, usage.output_tokens),
                                         usage.cache_read_tokens),
                          usage.cache_write_tokens);
}

Element first_pill_row(const DesktopApp& app) {
    const DesktopSnapshot& s = *app.snapshot;
    return ui::row<M>(stat_pill_owned<M>(app.localized("Heart", "心跳"), health_state_label(app, s.runtime.heartbeat)),
                      stat_pill_owned<M>(app.localized("Auth", "鉴权"),
                                         fmt::format("{}/{}", s.runtime.auth_ready_provider_count,
                                                     s.runtime.total_provider_count)),
                      stat_pill_owned<M>("Tokens", format_compact_count(total_tokens(s.stats.usage))),
                      stat_pill_owned<M>(app.localized("Cost", "成本"), format_cost(s.stats.usage.total_cost)))
        .spacing(8);
}

Element second_pill_row(const DesktopApp& app, const posture::SecurityPostureAssessment& posture) {
    const DesktopSnapshot& s = *app.snapshot;
    const RuntimeStatus& r = s.runtime;
    // Desktop, bridge and rpc processes in that order, without names: 1/2/0 means one desktop, two
    // bridge and no rpc process.
    return ui::row<M>(stat_pill_owned<M>(app.localized("Processes", "进程"),
                                         fmt::format("{}/{}/{}", r.desktop_processes, r.bridge_processes,
                                                     r.rpc_processes)),
                      stat_pill_owned<M>(app.localized("Sessions", "会话"), fmt::format("{}", s.stats.total_sessions)),
                      stat_pill_owned<M>(app.localized("Messages", "消息"), format_compact_count(s.stats.total_messages)),
                      stat_pill_owned<M>(app.localized("Safety", "安全"), posture_level_word(app, posture.level)))
        .spacing(8);
}

std::string per_session_average(const DesktopApp& app, const SnapshotStats& stats) {
    // Guards the division below, which in floating point would print nan or inf for zero sessions
    // instead of failing.
    if (stats.total_sessions == 0) return app.localized("avg 0 messages / session", "平均 0 条 / 会话");
    // Both counts are converted before dividing, since integer division would drop the fraction:
    // 45 messages over 6 sessions gives 7.5, not 7.
    const double average = static_cast<double>(stats.total_messages) / static_cast<double>(stats.total_sessions);
    return app.is_chinese() ? fmt::format("平均 {:.1f} 条 / 会话", average)
                            : fmt::format("avg {:.1f} messages / session", average);
}

// Formats all the texts first and then appends them in one chain. The counts come from the caller,
// so this function does not walk the control plane again.
ui::Column<M> push_summary_tiles(ui::Column<M> body, const DesktopApp& app, const ControlCounts& c) {
    const DesktopSnapshot& s = *app.snapshot;
    const UsageTelemetry& usage = s.stats.usage;
    const bool zh = app.is_chinese();
    std::string readiness = zh ? fmt::format("{} 个就绪 · {} 个需关注 · {} 个阻塞", c.ready, c.attention, c.blocked)
                               : fmt::format("{} ready · {} attention · {} blocked", c.ready, c.attention, c.blocked);
    std::string load = zh ? fmt::format("{} 个审批 · {} 个 worker 需协助 · {} 个阻塞任务", c.approvals,
                                        c.workers_needing_help, c.blocked_tasks)
                          : fmt::format("{} approvals · {} workers need help · {} blocked tasks", c.approvals,
                                        c.workers_needing_help, c.blocked_tasks);
    const std::string in = format_compact_count(usage.input_tokens);
    const std::string out = format_compact_count(usage.output_tokens);
    // Reads and writes are shown as one cache figure, and the sum saturates for the same reason as
    // in total_tokens. Because each part is rounded on its own, the parts may not add up exactly
    // to the Tokens pill.
    const std::string cache = format_compact_count(saturating_add(usage.cache_read_tokens, usage.cache_write_tokens));
    std::string mix = zh ? fmt::format("{} 输入 · {} 输出 · {} 缓存", in, out, cache)
                         : fmt::format("{} in · {} out · {} cache", in, out, cache);
    const SecurityState& security = s.context.security;
    std::string permissions =
        zh ? fmt::format("{} 条保存决策 · {} 个凭据源", security.permission_decisions.size(),
                         security.auth_provider_count)
           : fmt::format("{} saved decisions · {} auth providers", security.permission_decisions.size(),
                         security.auth_provider_count);
    // Pairs the total size on disk with the average messages per session, which covers the empty
    // index itself, so no test for zero sessions is needed here.
    std::string storage =
        fmt::format("{} · {}", desktop::format_byte_size(s.stats.total_storage_bytes), per_session_average(app, s.stats));
    return std::move(body)
        .push(metric_tile<M>(app.localized("Readiness spread", "就绪分布"), readiness))
        .push(metric_tile<M>(app.localized("Control load", "控制负载"), load))
        .push(key_value_row<M>(app.localized("Usage note", "统计说明"), usage_note(s.stats)))
        .push(key_value_row<M>(app.localized("Token mix", "Token 结构"), std::move(mix)))
        .push(metric_tile<M>(app.localized("Permissions", "权限"), permissions))
        .push(metric_tile<M>(app.localized("Storage", "存储"), storage));
}

}  // namespace runtime_health_view

Element view_runtime_health(const DesktopApp& app, const ViewContext& context) {
    using namespace runtime_health_view;
    const DesktopSnapshot& s = *app.snapshot;
    // Posture and counts are computed once per render and passed down. The chip row, the security
    // card and the Safety pill therefore agree on the level, and the control chip matches the
    // tiles.
    const posture::SecurityPostureAssessment posture = assess_saved_posture(app);
    const ControlCounts counts = count_control(s.control);
    auto body = ui::column<M>(chip_row(app, posture, counts)).spacing(10);
    // The two explanatory cards sit between the chips and the figures, and each appears only when
    // it has something to explain. With no triage and a Hardened posture the panel goes straight
    // from chips to pills.
    if (s.control.triage) body = std::move(body).push(triage_card(app, context, *s.control.triage));
    if (posture.level != posture::SecurityPostureLevel::Hardened) body = std::move(body).push(security_card(app, posture));
    body = std::move(body).push(first_pill_row(app)).push(second_pill_row(app, posture));
    body = push_summary_tiles(std::move(body), app, counts);
    return section_card<M>(app.localized("Heart / Health / Efficiency", "心跳 / 健康 / 效率"),
                           app.localized("Runtime truth", "运行态真相"), std::move(body));
}

}  // namespace desktop::views
