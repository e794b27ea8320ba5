/*
 * Keeps at most one settings save going, with app.settings_save as both the busy flag and the
 * record of what was sent. start_save fills it and returns the same task; handle takes it out when
 * SettingsSaved arrives, applies what a success changes, then reports the outcome.
 */
#include "desktop/app/settings_save_update.hpp"

#include "desktop/app/navigation_update.hpp"
#include "desktop/app/settings_outcome.hpp"
#include "desktop/settings/draft_fills.hpp"

namespace desktop {
namespace {

// The drafts a successful save changes, and the selection a new default route drops.
void on_success(DesktopApp& app, const SaveSettingsTask& save, std::optional<std::string> created_profile) {
    auto& d = app.drafts;
    if (const auto* w = std::get_if<StarterAgentWrite>(&save.write)) d.starter_agent_draft = w->profile_id;
    if (const auto* w = std::get_if<LanguageWrite>(&save.write)) d.language_draft = w->language;
    if (const auto* w = std::get_if<ThemeWrite>(&save.write)) d.theme_draft = settings::theme_value(w->theme);
    if (created_profile) d.agent_profile_id = std::move(*created_profile);
    // The first test matters: with no deselect and no selected session, two empty optionals
    // compare equal and the epilogue would run for nothing.
    if (save.deselect && app.selected_session == save.deselect) {
        app.selected_session.reset();
        selection_epilogue(app, true);
    }
}

// A zero-config write contains the defaults too, so its outcome also goes to the defaults
// feedback.
bool saves_defaults(const SettingsWrite& write) {
    return std::holds_alternative<DefaultsWrite>(write) || std::holds_alternative<ZeroConfigWrite>(write);
}

}  // namespace

bool save_in_flight(DesktopApp& app) {
    if (!app.settings_save) return false;
    show_error(app, "Settings are still being saved; try again when the save ends");
    return true;
}

UpdateResult start_save(DesktopApp& app, SettingsWrite write, std::optional<std::string> deselect) {
    if (save_in_flight(app)) return std::nullopt;
    SaveSettingsTask task{app.settings_paths, std::move(write), std::move(deselect)};
    app.settings_save = task;
    return task;
}

UpdateResult handle(DesktopApp& app, SettingsSaved message) {
    if (!app.settings_save) return std::nullopt;
    // Taken out and cleared before the outcome is handled, so a following save is no longer
    // refused; the local still tells what was written.
    const SaveSettingsTask save = std::move(*app.settings_save);
    app.settings_save.reset();
    if (message.outcome.is_ok()) on_success(app, save, std::move(message.created_profile));
    if (saves_defaults(save.write)) return defaults_outcome_handling(app, std::move(message.outcome));
    return outcome_handling(app, std::move(message.outcome));
}

}  // namespace desktop
