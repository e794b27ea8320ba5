/*
 * Collects what waits on a human into one list. Task approvals are pulled one at a time through a
 * shared iterator, then entries for the security override, channel credentials and skill
 * provenance are appended when their conditions hold. Nothing is remembered between calls, so an
 * entry disappears as soon as its cause is absent from the input.
 */
#include "desktop/control_plane/approvals.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace desktop::control_plane {

// The approval id is derived from the task id, so the same task gets the same approval id in each
// build.
ControlApproval approval_for_task(const ControlTask& task) {
    return ControlApproval{
        fmt::format("approval-{}", task.id),
        fmt::format("Approval needed for {}", task.title),
        task.blocked_reason.value_or("Human approval is required before the next write/send step"),
        task.title,
        Tab::Chat,
    };
}

std::vector<ControlApproval> build_approvals(const std::vector<ControlTask>& tasks, const DesktopContext& context,
                                             const SkillTrustCounts& skills) {
    std::vector<ControlApproval> out;
    // The iterator lives outside the loop because each call resumes just after the task that the
    // previous one returned.
    auto it = tasks.begin();
    while (auto approval = next_approval_from_tasks(it, tasks.end())) out.push_back(std::move(*approval));

    if (context.security.allow_dangerous)
        out.push_back({"approval-security-override", "Dangerous execution override is enabled",
                       "Review extension policy before exposing the desktop to new operators.", "Security posture",
                       Tab::Security});
    // Disabled bindings are ignored even with a validation message, and several affected channels
    // still give one entry.
    const bool channel_gap = std::ranges::any_of(context.channel_bindings, [](const ChannelBindingSummary& b) {
        return b.enabled && b.validation_message.has_value();
    });
    if (channel_gap)
        out.push_back({"approval-channel-setup", "At least one enabled channel is missing required secrets",
                       "Finish credentials before relying on remote entry points.", "Channel entry", Tab::Channels});
    if (skills.review > 0 || skills.risky > 0) {
        // Trusted skills alone raise nothing. A single risky skill selects the first wording: 2
        // risky and 3 to review are both named there, while 0 risky and 3 to review give the
        // second, which counts the trusted ones instead.
        auto reason =
            skills.risky > 0
                ? fmt::format("{} risky and {} review-needed skills are loaded outside managed catalogs.", skills.risky,
                              skills.review)
                : fmt::format("{} trusted and {} review-needed skills are loaded. Confirm the imported ones before "
                              "sharing this desktop.",
                              skills.trusted, skills.review);
        out.push_back({"approval-skills-provenance", "Review imported skill provenance", std::move(reason),
                       "Skills catalog", Tab::Skills});
    }
    return out;
}

}  // namespace desktop::control_plane
