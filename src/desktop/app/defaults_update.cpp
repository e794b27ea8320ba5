/*
 * Applies each defaults message to the app state and returns either nothing or the work to run
 * next. Field edits change a draft and clear feedback that no longer fits it. Saves collect draft
 * groups into a write and hand it to start_save, while the connection test and the key removal
 * return a task and set an in-flight flag. That flag blocks a second request until the matching
 * result message clears it, so each started task must be answered by its result.
 */
#include "desktop/app/defaults_update.hpp"

#include "config/provider_catalog.hpp"
#include "desktop/app/navigation_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/app/settings_drafts.hpp"
#include "desktop/app/settings_outcome.hpp"
#include "desktop/app/settings_save_update.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/provider_routes.hpp"

namespace desktop {
namespace {

// Every edit of a defaults field clears the last save's feedback; route edits also clear
// the last connection report.
void edited(DesktopApp& app, bool route_changed = true) {
    app.defaults_feedback.reset();
    if (route_changed) app.connection_report.reset();
}


}  // namespace

// A key typed for the former provider must not stay with the new one, so the key draft is emptied
// and masked again. The preset and URL drafts are set to those of the new provider, with an empty
// URL when none is saved for it; the model draft stays as it was.
UpdateResult handle(DesktopApp& app, UpdateDefaultProvider message) {
    auto& d = app.drafts;
    const ProviderId provider(message.text);
    d.provider_preset_draft = preset_key_of(provider);
    d.base_url_draft = saved_base_url(app.snapshot->context, provider).value_or("");
    // Moves the text out of the message, so provider has to be built from it before this point.
    d.provider_draft = std::move(message.text);
    d.api_key_draft.clear();
    d.api_key_masked = true;
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateDefaultModel message) {
    app.drafts.model_draft = std::move(message.text);
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateDefaultBaseUrl message) {
    app.drafts.base_url_draft = std::move(message.text);
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateDefaultApiKey message) {
    app.drafts.api_key_draft = std::move(message.text);
    edited(app);
    return std::nullopt;
}

// Only the display changes, not a value, so feedback and connection report stay.
UpdateResult handle(DesktopApp& app, ToggleDefaultApiKeyMask) {
    app.drafts.api_key_masked = !app.drafts.api_key_masked;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ResetDefaultBaseUrl) {
    app.drafts.base_url_draft.clear();
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ApplyDefaultProviderPreset message) {
    const auto& id = message.preset_id;
    // A preset named by the key, else the first-run preset of the provider it names.
    const ProviderId typed(id);
    const setup_registry::SetupPreset* preset = setup_registry::find_preset_named(id);
    if (!preset) preset = setup_registry::find_setup_preset_for_id(typed.canonical());
    // The provider name comes from the preset if one was found, else from the catalog's canonical
    // name, else from the id as given. An unknown id thus still becomes the provider draft.
    std::string name = preset ? preset->runtime_provider_id : typed.entry() ? typed.canonical() : id;
    const ProviderId provider = preset ? ProviderId(name) : typed;
    auto& d = app.drafts;
    d.provider_preset_draft = preset_key_of(provider, id);
    // A preset without default models leaves the model draft untouched.
    if (preset && !preset->default_models.empty()) d.model_draft = preset->default_models.front();
    d.api_key_draft.clear();
    d.api_key_masked = true;
    // The saved URL of the provider is the starting value and apply_provider_defaults decides the
    // final one; no result gives an empty draft.
    d.base_url_draft =
        apply_provider_defaults(saved_base_url(app.snapshot->context, provider), preset, provider).value_or("");
    d.provider_draft = std::move(name);
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateStarterAgent message) {
    app.drafts.starter_agent_draft = std::move(message.text);
    edited(app);
    return std::nullopt;
}

// Language, theme and update check are not part of the route, so passing false keeps the last
// connection report.
UpdateResult handle(DesktopApp& app, UpdateDesktopLanguage message) {
    app.drafts.language_draft = std::move(message.text);
    edited(app, false);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateDesktopTheme message) {
    // The draft holds what theme_value makes of the text, not the raw text.
    app.drafts.theme_draft = settings::theme_value(message.text);
    edited(app, false);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleCheckForUpdates message) {
    app.drafts.check_for_updates = message.enabled;
    edited(app, false);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SaveDesktopDefaults) {
    // The selected session keeps its old route: a successful save drops it so the next
    // prompt opens a new one.
    std::optional<std::string> deselect;
    if (route_differs_from_defaults(app)) deselect = app.selected_session;
    return start_save(app, DefaultsWrite{defaults_drafts(app.drafts)}, std::move(deselect));
}

UpdateResult handle(DesktopApp& app, ApplyDefaultRuntimePreset message) {
    // Checked before anything is changed: during a running save the preset is dropped and the
    // drafts and the report stay as they are.
    if (save_in_flight(app)) return std::nullopt;
    app.connection_report.reset();
    auto group = defaults_drafts(app.drafts);
    settings::apply_runtime_preset(group, message.preset);
    // The filled group goes back into the drafts and is then saved itself, so the editor shows the
    // same values that are written.
    store(app.drafts, group);
    return start_save(app, DefaultsWrite{std::move(group)});
}

// Works like the runtime preset but over four draft groups at once: defaults, skills, security and
// bridge. The saved security state and the preset travel in the same write.
UpdateResult handle(DesktopApp& app, ApplyZeroConfigPreset message) {
    if (save_in_flight(app)) return std::nullopt;
    app.connection_report.reset();
    const auto& context = app.snapshot->context;
    ZeroConfigWrite write{defaults_drafts(app.drafts), skill_drafts(app.drafts), security_drafts(app.drafts),
                          bridge_drafts(app.drafts),   context.security,         message.preset};
    // Fills the groups inside write, which is why they are stored from there afterwards and write
    // is moved only at the end.
    settings::fill_zero_config_drafts(context, {write.defaults, write.skills, write.security, write.bridge},
                                      message.preset);
    store(app.drafts, write.defaults);
    store(app.drafts, write.skills);
    store(app.drafts, write.security);
    store(app.drafts, write.bridge);
    return start_save(app, std::move(write));
}

// Saves the value from the message; the starter agent draft is neither read nor changed here. The
// language and theme handlers below do the same.
UpdateResult handle(DesktopApp& app, PersistStarterAgent message) {
    return start_save(app, StarterAgentWrite{std::move(message.profile_id)});
}

UpdateResult handle(DesktopApp& app, PersistDesktopLanguage message) {
    return start_save(app, LanguageWrite{std::move(message.language)});
}

UpdateResult handle(DesktopApp& app, PersistDesktopTheme message) {
    return start_save(app, ThemeWrite{std::move(message.theme)});
}

UpdateResult handle(DesktopApp& app, TestDesktopConnection) {
    if (app.connection_test_in_flight) return std::nullopt;
    app.connection_test_in_flight = true;
    return ConnectionTestTask{app.drafts};
}

// The report is kept on success and on error. It is moved last because its kind and summary are
// read first.
UpdateResult handle(DesktopApp& app, DesktopConnectionTested message) {
    app.connection_test_in_flight = false;
    const bool failed = message.report.kind == ConnectionReportKind::Error;
    app.status = StatusLine{message.report.summary, failed};
    app.defaults_feedback = app.status;
    app.connection_report = std::move(message.report);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ForgetDefaultCredential) {
    if (app.credential_in_flight) return std::nullopt;
    const auto provider = desktop::trim(app.drafts.provider_draft);
    // Returns before the flag is set. With the flag set and no task started, no result would come
    // to clear it and later removals would be ignored.
    if (provider.empty()) {
        show_error(app, "Select a provider before removing a saved key");
        return std::nullopt;
    }
    app.credential_in_flight = true;
    return ForgetCredentialTask{std::string(provider)};
}

UpdateResult handle(DesktopApp& app, DefaultCredentialForgotten message) {
    // Cleared ahead of the branch, so a failed removal can be tried again.
    app.credential_in_flight = false;
    if (!message.result) {
        show_error(app, std::move(message.result.error()));
        // Feedback copies app.status, so it has to follow the show call, here and on success.
        app.defaults_feedback = app.status;
        return std::nullopt;
    }
    // With the saved key gone, the old report no longer describes the route. The typed key is
    // dropped as well, whereas a failed removal leaves both in place.
    app.connection_report.reset();
    app.drafts.api_key_draft.clear();
    app.drafts.api_key_masked = true;
    show_text(app, std::move(*message.result));
    app.defaults_feedback = app.status;
    return reload_after_save(app);
}

}  // namespace desktop
