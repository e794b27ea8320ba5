// The "Security policy" card: presets, profile, sandbox, switches and scoped directories.

#include <fmt/format.h>

#include "desktop/views/fields.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace security_policy_view {

using M = DesktopMessage;

// A row of buttons, the one whose value equals `current` drawn as the primary button.
template <class Make>
Element choice_row(std::initializer_list<std::pair<std::string_view, std::string_view>> choices,
                   const std::string& current, Make message) {
    // The buttons are collected first because their number depends on the choices passed in.
    std::vector<Element> buttons;
    for (const auto& [label, value] : choices) {
        // The comparison uses the stored value, not the label: a current value of
        // "workspace_write" highlights the button labelled "workspace". If current equals none of
        // the values, every button is drawn as an ordinary action.
        auto button = value == current ? primary_button<M>(label) : action_button<M>(label);
        // The view is copied into a std::string so that the message owns its value and does not
        // depend on the choices list, which ends with the call.
        buttons.push_back(std::move(button).on_press(message(std::string(value))));
    }
    return ui::row<M>(std::move(buttons)).spacing(8);
}

// The checkbox shows the state passed in and reports a change through toggle; it stores nothing
// itself, so the new state appears once the draft has changed and the view is built again.
Element switch_field(std::string_view caption, std::string label, bool checked, ui::Callback<M, bool> toggle) {
    return labeled_input_field<M>(caption, std::nullopt, ui::checkbox<M>(std::move(label), checked).on_toggle(toggle));
}

}  // namespace security_policy_view

Element view_security_policy(const DesktopApp& app, const ViewContext&) {
    using namespace security_policy_view;
    // The editable controls show the drafts, so edits that have not been saved stay visible. This
    // function only reads them; each change leaves as a message.
    const DesktopDrafts& d = app.drafts;
    const SecurityState& saved = app.snapshot->context.security;

    // Profile and sandbox are the draft values, while the number of decisions comes from the saved
    // state. The first two pills can therefore differ from what the command centre shows until the
    // drafts are saved.
    Element pills = ui::row<M>(pill_owned<M>(fmt::format("{} · {}", app.localized("Profile", "策略"), d.security_profile)),
                               pill_owned<M>(fmt::format("{} · {}", app.localized("Sandbox", "沙箱"), d.sandbox_mode)),
                               pill_owned<M>(filled(app, "{} decisions", "{} 条决策",
                                                    saved.permission_decisions.size())))
                        .spacing(8);
    // No preset is highlighted, because none is compared with the current drafts. Each button
    // sends its enum value, and the message's handler decides what that changes.
    Element presets =
        ui::row<M>(action_button<M>(app.localized("Safe workstation", "安全工作站"))
                       .on_press(ApplySecurityPreset{SecurityPreset::Safe}),
                   action_button<M>(app.localized("Balanced desktop", "平衡桌面"))
                       .on_press(ApplySecurityPreset{SecurityPreset::Balanced}),
                   action_button<M>(app.localized("Automation lab", "自动化实验室"))
                       .on_press(ApplySecurityPreset{SecurityPreset::Permissive}))
            .spacing(8);
    Element profiles = choice_row({{"safe", "safe"}, {"balanced", "balanced"}, {"permissive", "permissive"}},
                                  d.security_profile, [](std::string v) { return M(UpdateSecurityProfile{std::move(v)}); });
    // Labels are shorter than the stored values here, unlike in the profile row above. The second
    // string of each pair is what gets compared with the draft and sent, so it must match the
    // spelling used in sandbox_mode.
    Element sandbox =
        choice_row({{"workspace", "workspace_write"}, {"scoped", "workspace_scoped"}, {"full", "full_access"}},
                   d.sandbox_mode, [](std::string v) { return M(UpdateSandboxMode{std::move(v)}); });
    // All directories are edited as one text; nothing here splits it at the semicolons or checks
    // the entries.
    Element scoped = ui::text_input<M>("Scoped directories (; separated)", d.scoped_directories)
                         .on_input(on_text<UpdateScopedDirectories>())
                         .style(ui::InputStyle{0});
    // The save message carries no values, so its handler has to take them from the app's state.
    // The two open buttons carry paths from the saved state, whatever the drafts hold.
    Element actions = ui::row<M>(primary_button<M>("保存安全策略").on_press(SaveSecuritySettings{}),
                                 action_button<M>("打开权限存储").on_press(OpenPath{saved.permissions_path}),
                                 action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{saved.auth_path}))
                          .spacing(10);

    return section_card<M>(
        app.localized("Security policy", "安全策略"), std::nullopt,
        ui::column<M>(
            std::move(pills), labeled_field<M>(app.localized("Presets", "预设"), std::nullopt, std::move(presets)),
            labeled_field<M>(app.localized("Profile", "策略档位"), std::nullopt, std::move(profiles)),
            switch_field("defaultPermissive", "defaultPermissive fallback", d.default_permissive,
                         on_flag<ToggleSecurityDefaultPermissive>()),
            switch_field("allowDangerous", "allowDangerous", d.allow_dangerous, on_flag<ToggleSecurityAllowDangerous>()),
            labeled_field<M>(app.localized("Sandbox", "沙箱"), std::nullopt, std::move(sandbox)),
            switch_field(app.localized("Browser automation", "浏览器自动化"), "Browser automation available",
                         d.browser_automation, on_flag<ToggleBrowserAutomation>()),
            switch_field(app.localized("Conflict guard", "冲突保护"), "Conflict guard", d.conflict_guard,
                         on_flag<ToggleConflictGuard>()),
            labeled_input_field<M>(app.localized("Scoped directories", "作用域目录"),
                                   app.localized("Use ';' to separate directories.", "多个目录请用 ';' 分隔。"),
                                   std::move(scoped)),
            labeled_field<M>(app.localized("Actions", "动作"), std::nullopt, std::move(actions)))
            .spacing(12));
}

}  // namespace desktop::views
