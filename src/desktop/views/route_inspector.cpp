// The Channels tab's inspector of the binding open in the editor: which lane it delivers to,
// how deployable it is and what still blocks it.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/lanes/binding_setup.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/binding_state.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/lane_status.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace route_inspector_view {

using M = DesktopMessage;

using lanes::BindingSetupProgress;

// Looks up the binding whose id the editor draft holds and returns a pointer into the snapshot's
// own list, so the pointer is good only while that snapshot stays in place and its list is
// unchanged. An id that matches no binding gives null, which view_route_inspector turns into the
// prompt to select a route. With duplicate ids the first match wins.
const ChannelBindingSummary* selected_binding(const DesktopApp& app) {
    const auto& bindings = app.snapshot->context.channel_bindings;
    auto it = std::ranges::find(bindings, app.drafts.channel_binding_id, &ChannelBindingSummary::id);
    return it == bindings.end() ? nullptr : &*it;
}

// Gives one sentence for the first condition that holds, going from the binding's switch through
// its lane to its own status. The order decides the text: a disabled binding without a lane is
// reported as disabled, and a binding marked ready whose lane lacks credentials is reported as not
// deployable.
std::string delivery_posture(const DesktopApp& app, const ChannelBindingSummary& binding,
                             const AgentProfileSummary* lane) {
    if (!binding.enabled) {
        return app.localized("This route is disabled. It stays visible for planning but does not receive live traffic.",
                             "这条路由当前已关闭。它会继续保留在桌面中做规划用途，但不会接收实时流量。");
    }
    // Has to come before the lane checks below, which dereference the pointer.
    if (lane == nullptr) {
        return app.localized("The binding has no valid target lane. Reattach ownership before enabling delivery.",
                             "这个绑定没有有效的目标分工。恢复交付前先把归属重新接上。");
    }
    if (lane_has_auth_gap(app, *lane)) {
        return app.localized("The target lane still lacks credentials, so this route cannot be treated as deployable.",
                             "目标分工仍缺少凭证，因此这条路由还不能算作可部署入口。");
    }
    if (lane_route_unresolved(app, *lane)) {
        return app.localized("The target lane still has an incomplete provider or model route.",
                             "目标分工的 provider 或 model 路由还没有配置完整。");
    }
    // Reached only once the binding is enabled and its lane shows neither an auth gap nor an
    // unresolved route, which is why the text may call both of them ready.
    if (binding.status == "ready") {
        return app.localized("The route and its target lane are both ready for full ingress.",
                             "这条路由及其目标分工都已就绪，可以承接完整入口流量。");
    }
    if (binding.status == "partial") {
        return app.localized(
            "The route is partially configured. Treat it as experimental until delivery semantics are complete.",
            "这条路由仍是部分配置，在交付语义完整前应当视作实验态。");
    }
    if (binding.status == "send_only") {
        return app.localized("This route can deliver outward but does not yet qualify as full two-way ingress.",
                             "这条路由可以向外发送，但还不算完整的双向入口。");
    }
    // Status is compared as exact text, so a value other than the three above, an empty one
    // included, ends here as blocked.
    return app.localized("The route is still blocked by setup or validation.", "这条路由仍被配置或校验问题阻塞。");
}

std::string required_setup(const DesktopApp& app, const BindingSetupProgress& progress) {
    // Zero required fields gets its own wording in place of a 0/0 count. With two of three filled
    // in, the text below reads 2/3 required fields ready.
    if (progress.required == 0) return app.localized("No required fields", "当前没有必填字段");
    return app.is_chinese() ? fmt::format("{}/{} 个必填字段已就绪", progress.configured, progress.required)
                            : fmt::format("{}/{} required fields ready", progress.configured, progress.required);
}

// Missing fields win over the validation message. If token and secret are missing, the row reads
// "token · secret", and a validation message on the same binding stays hidden until the missing
// list is empty.
std::string current_blocker(const DesktopApp& app, const ChannelBindingSummary& binding, const BindingSetupProgress& progress) {
    if (!progress.missing.empty()) {
        // front() is valid because the list was just found not empty. Starting from it and looping
        // from index 1 puts the separator only between names.
        std::string joined = progress.missing.front();
        for (std::size_t i = 1; i < progress.missing.size(); ++i) joined += " · " + progress.missing[i];
        return joined;
    }
    if (binding.validation_message) return *binding.validation_message;
    return app.localized("No blocking validation issue", "当前没有阻塞问题");
}

// Runs the lane tests in the same order as delivery_posture, so for an enabled binding the badge
// and the sentence name the same gap. The binding itself is not looked at: a disabled one with a
// complete lane shows Lane ready beside its Disabled badge.
Element lane_badge(const DesktopApp& app, const AgentProfileSummary* lane) {
    if (lane == nullptr) return warning_badge<M>(app.localized("Lane missing", "分工缺失"));
    if (lane_has_auth_gap(app, *lane)) return warning_badge<M>(app.localized("Auth gap", "鉴权缺口"));
    if (lane_route_unresolved(app, *lane)) return warning_badge<M>(app.localized("Route gap", "路由缺口"));
    return success_badge<M>(app.localized("Lane ready", "分工已就绪"));
}

Element header_row(const DesktopApp& app, const ChannelBindingSummary& binding, const AgentProfileSummary* lane) {
    // Wrapping both arms in Element gives the conditional one common type, whatever the two badge
    // helpers return.
    Element enabled = binding.enabled ? Element(success_badge<M>(app.localized("Enabled", "已启用")))
                                      : Element(warning_badge<M>(app.localized("Disabled", "已关闭")));
    return ui::row<M>(pill_owned<M>(binding.platform), std::move(enabled),
                      pill_owned<M>(binding_state_label(app, binding.status)), lane_badge(app, lane))
        .spacing(8);
}

Element button_row(const DesktopApp& app) {
    return ui::row<M>(action_button<M>(app.localized("Agents", "分工")).on_press(SelectTab{Tab::Agents}),
                      action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}),
                      action_button<M>(app.localized("Project settings", "项目设置"))
                          .on_press(OpenPath{app.snapshot->context.project_settings_path}),
                      refresh_button(app))
        .spacing(10);
}

ui::Column<M> inspector_body(const DesktopApp& app, const ChannelBindingSummary& binding) {
    // May be null when the binding has no target lane. The helpers it is passed to test for that,
    // and the target text below must do so too before it reads the lane's name.
    const AgentProfileSummary* lane = binding_target_lane(app, binding);
    const BindingSetupProgress progress = lanes::binding_setup_progress(binding);
    const std::string target = lane ? fmt::format("{} · {}", lane->display_name, lane_route_label(app, *lane))
                                    : app.localized("Missing lane target", "缺少目标分工");
    return ui::column<M>(header_row(app, binding, lane),
                         key_value_row<M>(app.localized("Binding", "绑定"), binding.name),
                         key_value_row<M>(app.localized("Target lane", "目标分工"), target),
                         key_value_row<M>(app.localized("Delivery posture", "交付姿态"), delivery_posture(app, binding, lane)),
                         key_value_row<M>(app.localized("Required setup", "必填配置"), required_setup(app, progress)),
                         key_value_row<M>(app.localized("Runtime handoff", "运行时转交"), binding.runtime_support),
                         key_value_row<M>(app.localized("Current blocker", "当前阻塞"), current_blocker(app, binding, progress)),
                         button_row(app))
        .spacing(12);
}

}  // namespace route_inspector_view

Element view_route_inspector(const DesktopApp& app, const ViewContext&) {
    const std::string title = app.localized("Selected route", "当前路由");
    const ChannelBindingSummary* binding = route_inspector_view::selected_binding(app);
    if (binding == nullptr) {
        return page_intro<DesktopMessage>(
            title, app.localized("Select a route to inspect its lane target, delivery posture, and setup debt.",
                                 "选择一条路由后，这里会显示它的目标分工、交付姿态和配置债务。"));
    }
    const std::string eyebrow = app.localized("Target / posture / blocker", "目标 / 姿态 / 阻塞");
    return section_card<DesktopMessage>(title, eyebrow, route_inspector_view::inspector_body(app, *binding));
}

}  // namespace desktop::views
