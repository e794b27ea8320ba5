// The route editor of the Agents tab: the lane open in the drafts with its identity, route
// mode, runtime override, behaviour packs and the save / create / reset actions.

#include <algorithm>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/settings/list_entries.hpp"
#include "desktop/views/agent_panels.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/lane_status.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace route_editor_view {

using M = DesktopMessage;

// Finds the saved profile whose id the drafts hold. The pointer refers into the snapshot's own
// vector, so it must not be kept after the snapshot is replaced or that vector changes. It is null
// when no profile has the id.
const AgentProfileSummary* edited_lane(const DesktopApp& app) {
    const std::vector<AgentProfileSummary>& profiles = app.snapshot->context.agent_profiles;
    auto it = std::ranges::find(profiles, app.drafts.agent_profile_id, &AgentProfileSummary::id);
    return it == profiles.end() ? nullptr : &*it;
}

// Any text other than "override" counts as inheriting, an empty or unknown mode included, so
// resolved_runtime and runtime_override both fall back to the main route.
bool override_mode(const DesktopApp& app) { return app.drafts.agent_mode == "override"; }

// Works from the drafts and not from the saved lane, so the line follows what is being typed
// before anything is saved.
std::string resolved_runtime(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    if (override_mode(app)) {
        // Trimming makes a field that holds only blanks count as empty.
        const std::string_view provider = desktop::trim(d.agent_provider), model = desktop::trim(d.agent_model);
        // An override needs both halves. With a provider typed and the model still blank, the line
        // says the route is not complete instead of showing half a pair.
        if (!provider.empty() && !model.empty()) return fmt::format("{} · {}", provider, model);
        return app.localized("Override route is not fully configured yet", "覆盖路由还没有配置完整");
    }
    const std::string_view provider = desktop::trim(d.provider_draft), model = desktop::trim(d.model_draft);
    // Here the fallback text needs both parts to be empty, unlike the override branch, where one
    // empty part is enough.
    if (provider.empty() && model.empty()) {
        return app.localized("Follow main · main route is not configured yet", "跟随主路由 · 主路由尚未配置");
    }
    return filled(app, "Follow main · {} · {}", "跟随主路由 · {} · {}", provider, model);
}

// Says which lane is the default, as seen from the lane being edited: this one, another one by its
// display name, or none.
std::string default_lane(const DesktopApp& app, const AgentProfileSummary& lane) {
    const std::string& starter = app.drafts.starter_agent_draft;
    // This test comes before the lookup, which would also find this lane and show just its name
    // instead of saying that it is the default.
    if (lane.id == starter) return app.localized("This lane launches by default", "这个分工会作为默认入口启动");
    const std::vector<AgentProfileSummary>& profiles = app.snapshot->context.agent_profiles;
    auto it = std::ranges::find(profiles, starter, &AgentProfileSummary::id);
    // A starter id that matches no profile, such as one left behind by a removed lane, gives the
    // same text as having no default.
    if (it != profiles.end()) return it->display_name;
    return app.localized("No default lane selected", "当前没有默认分工");
}

// The input keeps no text of its own: it shows the draft value it is given and reports typing
// through the callback, so the draft has to be updated for the new text to appear.
Element draft_input(std::string_view placeholder, const std::string& value, ui::Callback<M, std::string> edit) {
    return ui::text_input<M>(std::string(placeholder), value)
        .on_input(std::move(edit))
        .padding(12)
        .line_height(1.3f)
        .style(ui::InputStyle{0});
}

// One labelled text input of the table of fields.
struct InputSpec {
    // The members are views and own no text, so a spec must be built from strings that outlive it;
    // the callers use literals. They also fill it by position, and since all members have one
    // type, a changed order would swap captions and hints without a compile error.
    std::string_view caption_en, caption_zh, hint_en, hint_zh, placeholder;
};

// Picks the caption and hint by language, but passes the placeholder through as it is, so that
// text is the same in both languages.
Element input_field(const DesktopApp& app, const InputSpec& spec, const std::string& value,
                    ui::Callback<M, std::string> edit) {
    return labeled_input_field<M>(app.localized(spec.caption_en, spec.caption_zh), app.localized(spec.hint_en, spec.hint_zh),
                                  draft_input(spec.placeholder, value, std::move(edit)));
}

// Combines two sources: the custom skill and prompt counts come from the drafts and move with
// unsaved edits, while the shipped skills come from the saved lane.
Element lane_brief(const DesktopApp& app, const AgentProfileSummary& lane) {
    const DesktopDrafts& d = app.drafts;
    // The draft is one text, so it is split just to be counted. Skills that split into 3 entries
    // on a lane with 2 shipped ones read "3 custom / 2 shipped".
    const std::string packs = filled(app, "{} custom / {} shipped", "{} 个自定义 / {} 个内置",
                                     settings::split_list_entries(d.agent_skills).size(), lane.builtin_skills.size());
    Element details =
        ui::row<M>(detail_field_owned<M>(app.localized("Live threads", "活跃线程"),
                                         fmt::format("{}", lane_session_count(app, lane.id))),
                   detail_field_owned<M>(app.localized("Skill packs", "技能包"), packs),
                   detail_field_owned<M>(app.localized("Prompts", "提示"),
                                         fmt::format("{}", settings::split_list_entries(d.agent_prompts).size())))
            .spacing(10);
    return labeled_field<M>(
        app.localized("Lane brief", "分工简报"),
        app.localized("Tune one isolated operator lane at a time. Keep the lane easy to recognize before you change its runtime.",
                      "一次只整理一个隔离分工。先让分工的职责和身份清晰，再去改运行时。"),
        ui::column<M>(key_value_row<M>(app.localized("Resolved runtime", "当前运行时"), resolved_runtime(app)),
                      std::move(details),
                      key_value_row<M>(app.localized("Default lane", "默认分工"), default_lane(app, lane)))
            .spacing(10));
}

// The current choice differs only in its style. It can still be pressed and then sends its message
// again, so handling that message twice has to be harmless.
Element mode_button(std::string_view label, bool current, M message) {
    if (current) return primary_button<M>(label).on_press(std::move(message));
    return action_button<M>(label).on_press(std::move(message));
}

// Each button compares the draft mode with its own stored name. A mode that matches neither leaves
// both buttons plain, although override_mode treats that lane as inheriting.
Element route_mode(const DesktopApp& app) {
    const std::string& mode = app.drafts.agent_mode;
    return labeled_field<M>(
        app.localized("Route mode", "路由模式"),
        app.localized("Follow main keeps cognition low. Only use Override when this lane genuinely needs a dedicated provider or model.",
                      "跟随主路由能降低认知负担。只有当这个分工确实需要独立 provider 或模型时，再使用覆盖模式。"),
        ui::row<M>(mode_button("Follow main", mode == "follow_main", SetAgentModeFollowMain{}),
                   mode_button("Override", mode == "override", SetAgentModeOverride{}))
            .spacing(8));
}

// Both inputs edit drafts through messages, so the saved lane, and with it the pills at the top,
// does not change from here.
Element identity(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    return labeled_field<M>(
        app.localized("Identity", "身份"),
        app.localized("These fields control how the lane appears in the UI and how humans understand its role.",
                      "这些字段决定了分工在界面中的呈现方式，以及人如何理解它的职责。"),
        ui::column<M>(input_field(app,
                                  {"Display name", "显示名称", "Short label shown in lane lists and session headers.",
                                   "显示在分工列表和会话标题中的简短名称。", "Display name"},
                                  d.agent_display_name, on_text<UpdateAgentDisplayName>()),
                      input_field(app,
                                  {"Description", "描述", "One sentence describing what this lane should take ownership of.",
                                   "用一句话描述这个分工应该负责什么。", "Description"},
                                  d.agent_description, on_text<UpdateAgentDescription>()))
            .spacing(10));
}

// Gives the trimmed draft, or a placeholder when nothing is left after trimming, so that an
// inherited row is never blank.
std::string inherited(const DesktopApp& app, const std::string& draft) {
    const std::string_view value = desktop::trim(draft);
    return value.empty() ? app.localized("Not configured", "未配置") : std::string(value);
}

// Has two forms. An inheriting lane gets read-only rows taken from the main route's drafts; an
// overriding lane gets inputs bound to its own provider and model drafts. The two pairs are
// separate fields, so typing an override does not touch the main route.
Element runtime_override(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    const std::string caption = app.localized("Runtime override", "运行时覆盖");
    // The inherited values are shown as rows and not as inputs because they belong to the main
    // route, which this lane only follows.
    if (!override_mode(app)) {
        return labeled_field<M>(
            caption,
            app.localized("This lane is currently inheriting the main route. Switch to Override only if you need a different "
                          "provider/model pair.",
                          "这个分工当前正在继承主路由。只有当你确实需要不同的 provider/model 组合时，再切换到覆盖模式。"),
            ui::column<M>(key_value_row<M>(app.localized("Inherited provider", "继承的 provider"), inherited(app, d.provider_draft)),
                          key_value_row<M>(app.localized("Inherited model", "继承的模型"), inherited(app, d.model_draft)))
                .spacing(10));
    }
    return labeled_field<M>(
        caption,
        app.localized("This lane will stop inheriting the main route. Fill both fields so the route is explicit and reviewable.",
                      "这个分工将不再继承主路由。请把两个字段都填写完整，让路由明确且可审查。"),
        ui::column<M>(input_field(app,
                                  {"Provider override", "Provider 覆盖", "Example: openai, anthropic, gemini.",
                                   "例如：openai、anthropic、gemini。", "Provider override"},
                                  d.agent_provider, on_text<UpdateAgentProvider>()),
                      input_field(app,
                                  {"Model override", "模型覆盖", "Use a specific model id for this lane only.",
                                   "为这个分工单独指定一个模型 ID。", "Model override"},
                                  d.agent_model, on_text<UpdateAgentModel>()))
            .spacing(10));
}

// Each field edits its list as one raw text with separators, exactly as typed; lane_brief does the
// splitting for its counts. The packs do not depend on the route mode, so they can be edited in
// both modes.
Element behavior_packs(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    return labeled_field<M>(
        app.localized("Behavior packs", "行为包"),
        app.localized("Only keep packs that meaningfully change how this lane routes, reasons, or writes.",
                      "只保留那些会实质改变这个分工如何路由、思考或输出的包。"),
        ui::column<M>(input_field(app,
                                  {"Skills", "技能", "Use ; or , to separate packs. Leave empty to keep the lane lean.",
                                   "使用 ; 或 , 分隔多个包。留空可以让分工保持轻量。", "Skills (use ; or ,)"},
                                  d.agent_skills, on_text<UpdateAgentSkills>()),
                      input_field(app,
                                  {"Prompts", "提示", "Prompt packs should add real operator guidance, not decorative text.",
                                   "提示包应该补充真实的操作指引，而不是装饰性文本。", "Prompts (use ; or ,)"},
                                  d.agent_prompts, on_text<UpdateAgentPrompts>()))
            .spacing(10));
}

// The three action messages carry no data, so whatever handles them has to take the lane and its
// new values from the app's own state. The id input sits beside them because creating a lane needs
// an id of its own.
Element profile_actions(const DesktopApp& app) {
    Element buttons =
        ui::row<M>(primary_button<M>(app.localized("Save profile", "保存角色")).on_press(SaveAgentProfile{}),
                   action_button<M>(app.localized("Create custom", "创建自定义角色")).on_press(CreateAgentProfile{}),
                   action_button<M>(app.localized("Reset shipped", "恢复内置")).on_press(ResetAgentProfile{}))
            .spacing(10);
    return labeled_field<M>(
        app.localized("Profile actions", "角色动作"),
        app.localized("Save edits into the current lane, or fork the current setup into a custom lane with its own id.",
                      "把修改保存到当前分工，或者用单独的 ID 把当前设置复制成一个自定义分工。"),
        ui::column<M>(input_field(app,
                                  {"Custom agent id", "自定义角色 ID",
                                   "Used only when you create a new custom lane from the current draft.",
                                   "只在基于当前草稿创建新自定义分工时使用。", "Custom agent id"},
                                  app.drafts.custom_agent_id, on_text<UpdateCustomAgentId>()),
                      std::move(buttons))
            .spacing(10));
}

}  // namespace route_editor_view

// Builds the whole editor for one lane. The sections share no state but the app's drafts and
// snapshot, so their order here only sets the order on screen.
Element view_route_editor(const DesktopApp& app) {
    using namespace route_editor_view;
    const AgentProfileSummary* lane = edited_lane(app);
    // Leaves before the sections are built, since the pills and lane_brief dereference the lane.
    // This covers an empty draft id as well as one that no longer matches a profile.
    if (lane == nullptr) {
        return page_intro<M>(app.localized("Route editor", "路由编辑器"),
                             app.localized("Select an agent profile to tune its route, naming, skills, and prompts.",
                                           "选择一个角色后，这里会显示它的路由、命名、技能和提示设置。"));
    }
    // The id and mode label come from the saved lane, whereas the route mode buttons read the
    // draft, so the two can differ while an edit is unsaved.
    Element pills = ui::row<M>(pill_owned<M>(lane->id), pill_owned<M>(lane_route_label(app, *lane)),
                               pill_owned<M>(lane->mode_label))
                        .spacing(8);
    return section_card<M>(app.localized("Lane setup", "分工设置"), app.localized("Identity / route / packs", "身份 / 路由 / 包"),
                           ui::column<M>(std::move(pills), lane_brief(app, *lane), route_mode(app), identity(app),
                                         runtime_override(app), behavior_packs(app), profile_actions(app))
                               .spacing(12));
}

}  // namespace desktop::views
