/*
 * Turns a channel binding's raw fields into what the Channels views show: a localized state label
 * and the agent profile it points to.
 */
#include "desktop/views/binding_state.hpp"

#include <algorithm>

#include "desktop/model/snapshot.hpp"

namespace desktop::views {

std::string binding_state_label(const DesktopApp& app, std::string_view status) {
    if (status == "disabled") return app.localized("Disabled", "已关闭");
    if (status == "needs_setup") return app.localized("Needs setup", "待配置");
    if (status == "partial") return app.localized("Partial", "部分能力");
    if (status == "send_only") return app.localized("Send-only", "仅发送");
    if (status == "ready") return app.localized("Ready", "就绪");
    return std::string(status);
}

const AgentProfileSummary* binding_target_lane(const DesktopApp& app, const ChannelBindingSummary& binding) {
    const auto& profiles = app.snapshot->context.agent_profiles;
    const auto it = std::ranges::find(profiles, binding.agent_profile, &AgentProfileSummary::id);
    // The pointer refers into the snapshot's profile list and must not be kept once that list is
    // changed or replaced.
    return it == profiles.end() ? nullptr : &*it;
}

}  // namespace desktop::views
