// The Desktop defaults card of the Settings tab: the starter profile and runtime route new
// threads start from, the provider connection, the interface choices and the files behind them.

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "desktop/app/defaults_checks.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/provider_connection.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/session_header.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace desktop_defaults_view {

using M = DesktopMessage;

// The default branch covers whatever is neither Ready nor Blocked, so a state added to the enum
// later reads "Attention" until it gets a case here.
std::string tone_word(const DesktopApp& app, ReadinessState tone) {
    switch (tone) {
        case ReadinessState::Ready: return app.localized("Ready", "就绪");
        case ReadinessState::Blocked: return app.localized("Blocked", "阻塞");
        default: return app.localized("Attention", "关注");
    }
}

std::string theme_word(const DesktopApp& app) {
    // The draft wins over the saved default, so the word follows an edit before it is saved. A
    // draft of nothing but whitespace counts as empty and falls back to the theme in the snapshot.
    const std::string_view draft = desktop::trim(app.drafts.theme_draft);
    const std::string_view theme = draft.empty() ? std::string_view(app.snapshot->context.defaults.desktop_theme) : draft;
    // Light has to be recognised explicitly; a theme that parses to another mode is shown as
    // "Dark".
    return parse_theme_mode(theme) == ThemeMode::Light ? app.localized("Light", "白天") : app.localized("Dark", "黑夜");
}

std::string route_text(const DesktopApp& app) {
    // The result may be empty, and it is tested before provider and model are read. A route with
    // provider "p" and model "m" gives "p / m".
    const auto route = effective_route(app);
    if (!route) return app.localized("Not configured", "未配置");
    return fmt::format("{} / {}", route->provider, route->model);
}

std::string following_main(const DesktopApp& app) {
    // Holds views of the names in the snapshot, not copies. They are joined into a new string
    // before returning, so no view outlives the call.
    std::vector<std::string_view> names;
    for (const AgentProfileSummary& profile : app.snapshot->context.agent_profiles) {
        // An exact match on the mode id selects the profile, and the names keep the order of the
        // snapshot. Two matches named "A" and "B" give "A, B".
        if (profile.mode_id == "follow_main") names.push_back(profile.display_name);
    }
    if (names.empty()) return app.localized("No agents follow main yet", "当前没有角色跟随 main");
    return fmt::format("{}", fmt::join(names, ", "));
}

std::string chosen_or(const DesktopApp& app, const std::string& value, std::string_view english,
                      std::string_view chinese) {
    // Whitespace alone counts as unset and yields the fallback text. Other values come back
    // without their outer spaces, so " x " becomes "x", as a string of its own that does not
    // depend on `value`.
    const std::string_view trimmed = desktop::trim(value);
    return trimmed.empty() ? app.localized(english, chinese) : std::string(trimmed);
}

std::string onboarding_text(const DesktopApp& app) {
    const OnboardingState& onboarding = app.snapshot->context.onboarding;
    // Until onboarding is completed, the version and choices are not looked at, even if some of
    // them already hold values.
    if (!onboarding.completed) return app.localized("Not committed by onboarding yet", "还没有被 onboarding 固化");
    // The version is optional even when onboarding is completed: 3 gives "v3", a missing one gives
    // "v?" instead of dereferencing an empty optional.
    const std::string version = onboarding.version ? fmt::format("v{}", *onboarding.version) : "v?";
    // Each choice falls back by itself, so a partly filled record still gives a full line. With
    // version 2, provider "p", a blank model and agent "a", the English text is "Completed v2 · p
    // / model unset · a".
    return filled(app, "Completed {} · {} / {} · {}", "已完成 {} · {} / {} · {}", version,
                  chosen_or(app, onboarding.chosen_provider, "provider unset", "provider 未设置"),
                  chosen_or(app, onboarding.chosen_model, "model unset", "model 未设置"),
                  chosen_or(app, onboarding.chosen_agent_profile, "agent unset", "角色未设置"));
}

Element profile_buttons(const DesktopApp& app) {
    ui::Row<M> row = ui::row<M>().spacing(8);
    for (const AgentChoice& choice : app.snapshot->context.agent_choices) {
        // The highlight comes from the draft, not from the saved defaults, so it moves as soon as
        // the draft does. When no choice has the drafted id, no button is highlighted.
        const bool selected = choice.id == app.drafts.starter_agent_draft;
        // The row is moved into `push` and the result assigned back, which leaves `row` usable for
        // the next turn. Without the assignment the added button would be lost.
        row = std::move(row).push(ui::button<M>(ui::text(choice.display_name).size(12).line_height(1.3f))
                                      .style(ui::ButtonStyle{static_cast<std::uint8_t>(selected ? 0 : 1)})
                                      .padding({8, 12})
                                      .on_press(UpdateStarterAgent{choice.id}));
    }
    return row;
}

// The labels are display text. What a press asks for is carried by the ProviderPreset in its
// message, so rewording a label does not change the preset, and a new model name here does not
// change what is applied.
Element runtime_preset_buttons(const DesktopApp& app) {
    return ui::row<M>(
               action_button<M>("Claude 4.5").on_press(ApplyDefaultRuntimePreset{ProviderPreset::Claude}),
               action_button<M>("GPT-5").on_press(ApplyDefaultRuntimePreset{ProviderPreset::Gpt5}),
               action_button<M>(app.localized("OpenAI-compatible", "OpenAI 兼容"))
                   .on_press(ApplyDefaultRuntimePreset{ProviderPreset::OpenAiCompatible}),
               action_button<M>("Gemini 2.5").on_press(ApplyDefaultRuntimePreset{ProviderPreset::Gemini}))
        .spacing(8);
}

Element save_row(const DesktopApp& app, bool dirty) {
    const std::string state = dirty ? app.localized("Unsaved changes", "有未保存修改") : app.localized("Saved", "已保存");
    // The save message is attached just while there are unsaved changes; the clean variant has no
    // press handler and serves as a status. Both arms are wrapped in Element because the
    // conditional operator needs one common type for the two different buttons.
    Element button = dirty ? Element(primary_button<M>(app.localized("Save", "保存")).on_press(SaveDesktopDefaults{}))
                           : Element(action_button<M>(app.localized("Saved", "已保存")));
    // The state text fills the free width, which pushes the button to the right end of the row.
    return ui::row<M>(kit_text(state, 12, 1.3f, dirty ? label_text_color() : muted_text_color()).width(ui::Fill),
                      std::move(button))
        .spacing(10)
        .align_y(ui::Alignment::Center);
}

// `is_error` alone picks the badge. The text is shown as it stands in both cases, so the message
// has to carry the details itself.
Element notice_card(const DesktopApp& app, const StatusLine& notice) {
    Element badge = notice.is_error ? Element(warning_badge<M>(app.localized("Action Needed", "需要处理")))
                                    : Element(success_badge<M>(app.localized("Saved", "已保存")));
    return ui::container<M>(ui::row<M>(std::move(badge), kit_text(notice.text, 12, 1.3f, primary_text_color()).width(ui::Fill))
                                .spacing(10)
                                .align_y(ui::Alignment::Center))
        .style(ui::PanelStyle{})
        .padding({10, 12});
}

ui::Column<M> runtime_defaults(const DesktopApp& app) {
    // The edited route is computed once and passed to both the validation notice and the dirty
    // check, so the readiness and save displays describe the same edit. Recomputing it separately
    // for one of them could let the two drift apart.
    const settings::EditedRoute route = settings::edited_route(app);
    const RouteNotice notice = route_validation_notice(app, route);
    // One flag drives the badge at the top and the save row at the bottom, which keeps them from
    // contradicting each other.
    const bool dirty = settings::defaults_draft_dirty(app, route);
    Element save_badge = dirty ? Element(warning_badge<M>(app.localized("Unsaved changes", "有未保存修改")))
                               : Element(success_badge<M>(app.localized("Saved", "已保存")));
    // The resolved runtime row gets its text from `effective_route`, while the readiness badge,
    // the readiness row and the hint above the presets come from the notice on the edited route. A
    // change to one source does not carry over to the other rows.
    ui::Column<M> block =
        ui::column<M>(
            ui::row<M>(std::move(save_badge), readiness_badge(app, notice.tone),
                       pill_owned<M>(fmt::format("{} · {}", app.localized("Theme", "主题"), theme_word(app))))
                .spacing(8),
            key_value_row<M>(app.localized("Profile", "当前角色"), current_lane_label(app)),
            key_value_row<M>(app.localized("Resolved runtime", "解析运行时"), route_text(app)),
            key_value_row<M>(app.localized("Send readiness", "发送就绪度"),
                             fmt::format("{} · {}", tone_word(app, notice.tone), notice.text)),
            key_value_row<M>(app.localized("Following main", "跟随 main"), following_main(app)),
            key_value_row<M>(app.localized("Onboarding capture", "Onboarding 记录"), onboarding_text(app)),
            labeled_field<M>(app.localized("Default profile", "默认角色"),
                             app.localized("New threads start from this profile by default.", "新线程默认从这个角色启动。"),
                             profile_buttons(app)),
            labeled_field<M>(app.localized("Runtime presets", "运行时预设"), notice.text, runtime_preset_buttons(app)),
            labeled_field<M>(app.localized("Save state", "保存状态"),
                             app.localized("Keep the runtime route, provider credentials, and interface choices in sync.",
                                           "将运行时路由、凭据和界面选择保持为同一套默认值。"),
                             save_row(app, dirty)))
            .spacing(10);
    // Feedback is optional and goes in last, directly below the save row. Without it the column
    // ends at that row, with no empty card.
    if (app.defaults_feedback) block = std::move(block).push(notice_card(app, *app.defaults_feedback));
    return block;
}

// `primary_button` when `selected`, else `action_button`; either way it sends `message`.
Element choice(std::string_view label, bool selected, M message) {
    // Both branches return, so `message` is moved from once. The selected button keeps its
    // handler, and pressing the current choice sends the same message again.
    if (selected) return primary_button<M>(label).on_press(std::move(message));
    return action_button<M>(label).on_press(std::move(message));
}

// Reads the drafts, so the pills and the highlighted buttons reflect a pending edit. The codes
// "en", "zh", "light" and "dark" each appear twice per button, in the comparison that highlights
// it and in the message it sends; change both together or a button stops matching its own choice.
ui::Column<M> interface_group(const DesktopApp& app) {
    const DesktopDrafts& d = app.drafts;
    // Any draft other than "zh" is shown as English, whereas the buttons below compare with the
    // exact code. The two language names are not localized, so readers can find their own language
    // whichever one is active.
    const std::string language = d.language_draft == "zh" ? "中文" : "English";
    const std::string updates = d.check_for_updates ? app.localized("Enabled", "已启用") : app.localized("Disabled", "已关闭");
    return ui::column<M>(
               ui::row<M>(pill_owned<M>(fmt::format("{} · {}", app.localized("Language", "语言"), language)),
                          pill_owned<M>(fmt::format("{} · {}", app.localized("Appearance", "外观"), theme_word(app))),
                          pill_owned<M>(fmt::format("{} · {}", app.localized("Updates", "更新"), updates)))
                   .spacing(8),
               labeled_field<M>(app.localized("Language switch", "语言切换"),
                                app.localized("Switch the whole desktop shell immediately.", "立刻切换整个桌面客户端界面语言。"),
                                ui::row<M>(choice("English", d.language_draft == "en", UpdateDesktopLanguage{"en"}),
                                           choice("中文", d.language_draft == "zh", UpdateDesktopLanguage{"zh"}))
                                    .spacing(8)),
               labeled_field<M>(
                   app.localized("Appearance mode", "显示模式"),
                   app.localized("Choose the calmer daytime surface or the darker operator surface.",
                                 "在更轻的白天界面和更深的夜间界面之间切换。"),
                   ui::row<M>(choice(app.localized("Light", "白天"), d.theme_draft == "light", UpdateDesktopTheme{"light"}),
                              choice(app.localized("Dark", "黑夜"), d.theme_draft == "dark", UpdateDesktopTheme{"dark"}))
                       .spacing(8)),
               labeled_input_field<M>(
                   app.localized("Desktop updates", "桌面更新"),
                   app.localized("Keep this enabled unless you need a static local build.", "除非你需要固定本地构建，否则建议保持启用。"),
                   ui::checkbox<M>(app.localized("Check for desktop updates", "启用桌面更新检查"), d.check_for_updates)
                       .on_toggle(on_flag<ToggleCheckForUpdates>())
                       .style(ui::CheckboxStyle{})))
        .spacing(10);
}

// Each path is used twice, as the text of a row and as the target of a button, from the same
// context field, so the button opens the path that is displayed. A further file needs both a row
// and a button.
ui::Column<M> files_group(const DesktopApp& app) {
    const DesktopContext& c = app.snapshot->context;
    return ui::column<M>(
               key_value_row<M>(app.localized("Global settings", "全局设置"), c.global_settings_path),
               key_value_row<M>(app.localized("Project settings", "项目设置"), c.project_settings_path),
               key_value_row<M>(app.localized("Model registry", "模型注册表"), c.global_models_path),
               key_value_row<M>(app.localized("Credentials", "凭据文件"), c.security.auth_path),
               labeled_field<M>(
                   app.localized("Open files", "打开文件"),
                   app.localized("Use these shortcuts for direct edits only when the desktop controls are not enough.",
                                 "只有在桌面控件不够时，再用这些快捷入口直接打开文件。"),
                   ui::row<M>(action_button<M>(app.localized("Open global settings", "打开全局设置"))
                                  .on_press(OpenPath{c.global_settings_path}),
                              action_button<M>(app.localized("Open project settings", "打开项目设置"))
                                  .on_press(OpenPath{c.project_settings_path}),
                              action_button<M>(app.localized("Open models.json", "打开 models.json"))
                                  .on_press(OpenPath{c.global_models_path}),
                              action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{c.security.auth_path}))
                       .spacing(10)))
        .spacing(10);
}

}  // namespace desktop_defaults_view

// Needs a loaded snapshot: the groups built here read `app.snapshot` without testing it. The view
// context is part of the signature but has no name, since the card is built from `app` alone.
Element view_desktop_defaults(const DesktopApp& app, const ViewContext&) {
    using namespace desktop_defaults_view;
    return section_card<M>(app.localized("Desktop defaults", "桌面默认"), std::nullopt,
                           ui::column<M>(titled_group<M>(app.localized("Runtime defaults", "运行时默认"), runtime_defaults(app)),
                                         titled_group<M>(app.localized("Provider connection", "Provider 连接"),
                                                         view_provider_connection(app)),
                                         titled_group<M>(app.localized("Interface", "界面"), interface_group(app)),
                                         titled_group<M>(app.localized("Files and paths", "文件与路径"), files_group(app)))
                               .spacing(10));
}

}  // namespace desktop::views
