// The Channels tab's editor of the open channel binding: enablement, owning lane and the
// platform's setup fields, beside what the binding holds as saved.

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/lanes/binding_setup.hpp"
#include "desktop/views/binding_state.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace binding_editor_view {

using M = DesktopMessage;
using FieldValues = std::unordered_map<std::string, ChannelFieldValue>;

// A stored text counts as checked only when it is exactly "true".
bool checkbox_value(const FieldValues& values, const std::string& id) {
    // An id with no stored value reads as unchecked.
    const auto it = values.find(id);
    if (it == values.end()) return false;
    // get_if yields null when the variant holds a text, which sends the value on to the string
    // comparison below.
    if (const bool* flag = std::get_if<bool>(&it->second.variant())) return *flag;
    // std::get throws if the variant holds another type, so this relies on a value being either a
    // bool or a string. A third alternative would need its own branch here and in text_value.
    return std::get<std::string>(it->second.variant()) == "true";
}

// The counterpart of checkbox_value for text inputs. A missing id gives an empty text, and a
// stored true becomes "true", the one spelling that checkbox_value reads back as checked.
std::string text_value(const FieldValues& values, const std::string& id) {
    const auto it = values.find(id);
    if (it == values.end()) return {};
    if (const bool* flag = std::get_if<bool>(&it->second.variant())) return *flag ? "true" : "false";
    return std::get<std::string>(it->second.variant());
}

// Goes by the end of the id, with case and underscore significant: "bot_token" and "app_secret"
// match, while "token_name" does not. The result drives the secure setting of the text input, so
// the naming of a field id decides how its value is displayed.
bool is_secret(std::string_view id) { return id.ends_with("_secret") || id.ends_with("_token"); }

// Chooses the control by the kind of the field: a checkbox for Checkbox, a text input for any
// other kind. The field id is bound into the handler, so one message type serves every field of
// its sort and the id tells which draft value changes.
Element field_control(const ChannelFieldSpec& spec, const FieldValues& values) {
    if (spec.kind == ChannelFieldKind::Checkbox) {
        return ui::checkbox<M>(spec.label, checkbox_value(values, spec.id))
            .size(14)
            .spacing(10)
            .on_toggle(on_keyed<ToggleChannelField, bool>(spec.id));
    }
    return ui::text_input<M>(spec.label, text_value(values, spec.id))
        .on_input(on_keyed<UpdateChannelField, std::string>(spec.id))
        .secure(is_secret(spec.id))
        .line_height(1.3f)
        .style(ui::InputStyle{0});
}

// The hint depends on the kind and on the required flag only, not on the current value, so it
// stays the same once the field is filled in.
std::string field_hint(const DesktopApp& app, const ChannelFieldSpec& spec) {
    if (spec.kind == ChannelFieldKind::Checkbox) {
        return spec.required ? app.localized("Required toggle for this route.", "这是这个路由所需的必填开关。")
                             : app.localized("Optional toggle for this binding.", "这是这个绑定的可选开关。");
    }
    return spec.required ? app.localized("Required for this route to become ready.", "这个字段填写后，路由才能进入就绪状态。")
                         : app.localized("Optional metadata for this binding.", "这个字段是绑定的可选附加信息。");
}

// Mixes two sources. The field list, status, runtime support and validation message come from the
// binding in the snapshot, while the lane, the enablement and the field values come from
// app.drafts. Unsaved edits therefore show in the controls and the progress, but the state label
// and the blocker keep describing the binding as the snapshot has it.
Element editor(const DesktopApp& app, const ChannelBindingSummary& binding) {
    const DesktopDrafts& d = app.drafts;
    // Passes the draft values explicitly, so the configured count and the missing list follow what
    // is being typed. The channel board calls the overload that takes the binding alone, and the
    // two can differ while a draft is open.
    const lanes::BindingSetupProgress progress = lanes::binding_setup_progress(binding.fields, d.channel_field_values);
    // Made once and used twice, in the briefing and in the pill row at the top, so the two cannot
    // disagree.
    const std::string state = binding_state_label(app, binding.status);

    // The lane shown here is the draft's text, so it changes along with the agent profile input
    // below. The blocker falls back to "No blocking setup issue" only when the optional message is
    // absent; a message that is present but empty is shown as it is.
    Element briefing = ui::column<M>(
        key_value_row<M>(app.localized("Operator lane", "目标分工"), d.channel_agent_profile),
        ui::row<M>(detail_field_owned<M>(app.localized("Required", "必填"),
                                         fmt::format("{}/{}", progress.configured, progress.required)),
                   detail_field<M>(app.localized("Delivery", "投递能力"), binding.runtime_support),
                   detail_field<M>(app.localized("State", "状态"), state))
            .spacing(10),
        key_value_row<M>(app.localized("Current blocker", "当前阻塞"),
                         binding.validation_message ? *binding.validation_message
                                                    : app.localized("No blocking setup issue", "当前没有阻塞问题")))
        .spacing(10);
    // Both controls display draft values and report changes as messages; this view writes nothing
    // itself.
    Element binding_state = ui::column<M>(
        labeled_field<M>(app.localized("Enablement", "启用状态"),
                         app.localized("Disabled bindings stay visible in the desktop but do not receive or send live traffic.",
                                       "关闭的绑定仍会在桌面中可见，但不会接收或发送实时流量。"),
                         ui::checkbox<M>(app.localized("Enable this binding", "启用这个渠道"), d.channel_enabled)
                             .size(14)
                             .spacing(10)
                             .on_toggle(on_flag<ToggleChannelEnabled>())),
        labeled_field<M>(app.localized("Agent profile", "角色路由"),
                         app.localized("Pick the operator lane that should own this channel.", "指定哪个 operator 分工来负责这个渠道。"),
                         ui::text_input<M>("Agent profile", d.channel_agent_profile)
                             .on_input(on_text<UpdateChannelAgentProfile>())
                             .line_height(1.3f)
                             .style(ui::InputStyle{0})))
        .spacing(10);
    // One labelled control per field spec, in the order of binding.fields. A binding without
    // fields leaves this section with its heading and no controls.
    std::vector<Element> cards;
    for (const ChannelFieldSpec& spec : binding.fields) {
        cards.push_back(labeled_input_field<M>(spec.label, field_hint(app, spec), field_control(spec, d.channel_field_values)));
    }
    // The missing fields are joined into one line, so two of them read "A · B". The line only
    // informs: the save button has its press message attached whether or not something is missing.
    Element actions = ui::column<M>(
        key_value_row<M>(app.localized("Missing required", "缺失的必填项"),
                         progress.missing.empty() ? app.localized("No required fields missing", "当前没有缺失的必填项")
                                                  : fmt::format("{}", fmt::join(progress.missing, " · "))),
        ui::row<M>(primary_button<M>(app.localized("Save binding", "保存绑定")).on_press(SaveChannelBinding{}),
                   action_button<M>(app.localized("Reset draft", "重置草稿")).on_press(ResetChannelBinding{}),
                   action_button<M>(app.localized("Project settings", "项目设置"))
                       .on_press(OpenPath{app.snapshot->context.project_settings_path}))
            .spacing(10))
        .spacing(10);

    // The sections run from summary to action: identity pills, briefing, enablement and lane,
    // fields, then the buttons. The prepared elements are moved in, so each can be placed only
    // once.
    return section_card<M>(
        app.localized("Route setup", "路由设置"), app.localized("Ingress / target / secrets", "入口 / 目标 / 凭证"),
        ui::column<M>(
            ui::row<M>(pill<M>(binding.id), pill<M>(binding.platform), pill_owned<M>(state)).spacing(8),
            labeled_field<M>(app.localized("Route briefing", "路由简报"),
                             app.localized("Bindings are external doors into the system. Keep the lane target and setup "
                                           "state explicit before enabling them.",
                                           "绑定是系统对外的入口。在启用之前，请把目标分工和配置状态都整理清楚。"),
                             std::move(briefing)),
            labeled_field<M>(app.localized("Binding state", "绑定状态"),
                             app.localized("Turn the route on only after its target lane and required fields are in place.",
                                           "只有当目标分工和必填字段都准备好之后，再把这个路由打开。"),
                             std::move(binding_state)),
            labeled_field<M>(app.localized("Setup fields", "配置字段"),
                             app.localized("Only the platform-specific secrets and toggles this binding actually needs are shown here.",
                                           "这里只有这个绑定真正需要的平台字段和开关，没有多余表单。"),
                             ui::column<M>(std::move(cards)).spacing(10)),
            labeled_field<M>(app.localized("Binding actions", "绑定动作"),
                             app.localized("Save when the route target and required setup fields are in place.",
                                           "当目标分工和必填配置都就位后，再保存这个绑定。"),
                             std::move(actions)))
            .spacing(12));
}

}  // namespace binding_editor_view

// Looks the binding up on each build by the id kept in the drafts. An id that matches no binding,
// because none is chosen or the snapshot no longer lists it, gives the intro panel.
Element view_binding_editor(const DesktopApp& app, const ViewContext&) {
    const auto& bindings = app.snapshot->context.channel_bindings;
    const auto open = std::ranges::find(bindings, app.drafts.channel_binding_id, &ChannelBindingSummary::id);
    if (open == bindings.end()) {
        return page_intro<DesktopMessage>(
            app.localized("Binding editor", "绑定编辑器"),
            app.localized("Select a channel binding to edit route, enablement, and required fields.",
                          "选择一个渠道绑定后，这里会显示它的路由、启用状态和必填字段。"));
    }
    // Dereferenced only after the end check above; the binding belongs to the snapshot's list.
    return binding_editor_view::editor(app, *open);
}

}  // namespace desktop::views
