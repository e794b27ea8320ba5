// The route board of the Channels tab: one selectable card per channel binding, showing where
// it routes, whether that lane can take traffic, its state and its setup progress.

#include <fmt/format.h>

#include "desktop/lanes/binding_setup.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/binding_state.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/lane_status.hpp"
#include "desktop/views/pages.hpp"

namespace desktop::views {
namespace channel_board {

using M = DesktopMessage;

// The first matching condition decides the badge, so the order is a priority. The missing lane
// must come first, because the next two checks dereference the pointer. An enabled, ready binding
// whose lane has an auth gap reads "Auth gap", not "Deployable".
Element lane_badge(const DesktopApp& app, const ChannelBindingSummary& binding, const AgentProfileSummary* lane) {
    if (!lane) return warning_badge<M>(app.localized("Lane missing", "分工缺失"));
    if (lane_has_auth_gap(app, *lane)) return warning_badge<M>(app.localized("Auth gap", "鉴权缺口"));
    if (lane_route_unresolved(app, *lane)) return warning_badge<M>(app.localized("Route gap", "路由缺口"));
    // Needs both the switch and the exact status "ready". An enabled "send_only" binding on a lane
    // without gaps falls through to "Lane ready".
    if (binding.enabled && binding.status == "ready") return success_badge<M>(app.localized("Deployable", "可部署"));
    return pill<M>(app.localized("Lane ready", "分工已就绪"));
}

Element header(const DesktopApp& app, const ChannelBindingSummary& binding, const AgentProfileSummary* lane,
               bool selected) {
    Element enabled = binding.enabled ? Element(success_badge<M>(app.localized("Enabled", "已启用")))
                                      : Element(warning_badge<M>(app.localized("Disabled", "已关闭")));
    // Declared with auto to keep the concrete row type, since the push below needs it; the
    // conversion to Element happens on return. The name fills the spare width and moves the badges
    // to the far end.
    auto row = ui::row<M>(kit_text(binding.name, 14, 1.3f, primary_text_color()).width(ui::Fill), std::move(enabled),
                          lane_badge(app, binding, lane), pill_owned<M>(binding_state_label(app, binding.status)))
                   .spacing(8)
                   .align_y(ui::Alignment::Center);
    // push is called on the moved row and its result assigned back, which adds the badge last.
    if (selected) row = std::move(row).push(success_badge<M>(app.localized("Open", "打开")));
    return row;
}

// Progress is taken from the binding itself, not from an open draft, so unsaved edits in the
// editor do not move this count. When no profile matches, the lane pill shows the raw
// agent_profile text, which lets the reader see which id failed to resolve.
Element pill_row(const DesktopApp& app, const ChannelBindingSummary& binding, const AgentProfileSummary* lane) {
    const lanes::BindingSetupProgress progress = lanes::binding_setup_progress(binding);
    const std::string& lane_text = lane ? lane->display_name : binding.agent_profile;
    return ui::row<M>(pill_owned<M>(fmt::format("{} · {}", app.localized("Platform", "平台"), binding.platform)),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Lane", "分工"), lane_text)),
                      pill_owned<M>(fmt::format("{} · {}/{}", app.localized("Setup", "配置"), progress.configured,
                                                progress.required)))
        .spacing(8);
}

// A card counts as selected when its id equals the draft's channel_binding_id, the same id the
// editor looks up, so the highlighted card and the open editor agree. The lane may be null and is
// passed on as such; the helpers handle that.
Element binding_card(const DesktopApp& app, const ChannelBindingSummary& binding) {
    const bool selected = binding.id == app.drafts.channel_binding_id;
    const AgentProfileSummary* lane = binding_target_lane(app, binding);
    const std::string open = app.localized("Open", "打开");
    Element button = selected ? Element(primary_button<M>(open).on_press(SelectChannelBinding{binding.id}))
                              : Element(action_button<M>(open).on_press(SelectChannelBinding{binding.id}));
    // A validation message replaces the runtime support text instead of joining it, so a binding
    // with a problem shows only the problem on this line.
    const std::string& support = binding.validation_message ? *binding.validation_message : binding.runtime_support;
    auto body = ui::column<M>(header(app, binding, lane, selected), kit_text(binding.note, 11, 1.3f, muted_text_color()),
                              pill_row(app, binding, lane), kit_text(support, 12, 1.3f, muted_text_color()),
                              ui::row<M>(std::move(button)).spacing(8))
                    .spacing(6);
    return ui::container<M>(std::move(body))
        .style(ui::StateCardStyle{static_cast<std::uint8_t>(selected ? 1 : 0)})
        .padding({10, 12})
        .width(ui::Fill);
}

}  // namespace channel_board

// Cards keep the snapshot's order. If the draft id matches no binding, none is highlighted.
Element view_channel_board(const DesktopApp& app, const ViewContext&) {
    const auto& bindings = app.snapshot->context.channel_bindings;
    if (bindings.empty()) {
        return page_intro<DesktopMessage>(app.localized("Channel board", "渠道看板"),
                                          app.localized("There are no editable bindings yet.", "当前还没有可编辑的渠道绑定。"));
    }
    std::vector<Element> cards;
    cards.reserve(bindings.size());
    for (const ChannelBindingSummary& binding : bindings) cards.push_back(channel_board::binding_card(app, binding));
    return section_card<DesktopMessage>(app.localized("Route board", "路由看板"),
                                        app.localized("Bindings / target lanes", "绑定 / 目标分工"),
                                        ui::column<DesktopMessage>(std::move(cards)).spacing(10));
}

}  // namespace desktop::views
