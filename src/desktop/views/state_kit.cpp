/*
 * Turns pieces of application state into small widgets and localized labels that several views
 * share. Each function is independent and only reads the app; the refresh button alone can send a
 * message. Values without a match end in a fixed fallback label.
 */
#include "desktop/views/state_kit.hpp"

#include <algorithm>

namespace desktop::views {

Element refresh_button(const DesktopApp& app) {
    // No on_press is attached, so pressing the button during a reload can't request a second one.
    if (app.refreshing) return action_button<DesktopMessage>(app.localized("Refreshing...", "刷新中..."));
    return action_button<DesktopMessage>(app.localized("Refresh", "刷新")).on_press(RequestRefresh{});
}

Element readiness_badge(const DesktopApp& app, ReadinessState level) {
    switch (level) {
        case ReadinessState::Ready: return success_badge<DesktopMessage>(app.localized("Ready", "就绪"));
        case ReadinessState::Blocked: return warning_badge<DesktopMessage>(app.localized("Blocked", "阻塞"));
        default: return warning_badge<DesktopMessage>(app.localized("Attention", "关注"));
    }
}

std::string health_state_label(const DesktopApp& app, RuntimeHeartbeat heartbeat) {
    switch (heartbeat) {
        case RuntimeHeartbeat::Healthy: return app.localized("Healthy", "健康");
        case RuntimeHeartbeat::Degraded: return app.localized("Degraded", "降级");
        case RuntimeHeartbeat::Idle: return app.localized("Idle", "空闲");
        case RuntimeHeartbeat::Blocked: return app.localized("Blocked", "阻塞");
    }
    // Reached only by a value outside the listed enumerators; it is then shown as idle.
    return app.localized("Idle", "空闲");
}

std::string session_agent_name(const DesktopApp& app, const SessionRow& row) {
    // A row without a profile id and a row whose id is no longer among the snapshot's profiles
    // both end at the fallback below.
    if (row.agent_profile_id) {
        const auto& profiles = app.snapshot->context.agent_profiles;
        auto it = std::ranges::find(profiles, *row.agent_profile_id, &AgentProfileSummary::id);
        if (it != profiles.end()) return it->display_name;
    }
    return app.localized("Unassigned", "未归档");
}

}  // namespace desktop::views
