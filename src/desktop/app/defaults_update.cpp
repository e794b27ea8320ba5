#include "desktop/app/defaults_update.hpp"

#include "config/provider_catalog.hpp"
#include "desktop/app/navigation_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/app/settings_drafts.hpp"
#include "desktop/app/settings_outcome.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/settings/defaults_save.hpp"
#include "desktop/settings/provider_routes.hpp"
#include "desktop/settings/simple_editors.hpp"

namespace desktop {
namespace {

// Every edit of a defaults field clears the last save's feedback; route edits also clear
// the last connection report.
void edited(DesktopApp& app, bool route_changed = true) {
    app.defaults_feedback.reset();
    if (route_changed) app.connection_report.reset();
}

settings::SaveOutcome save_defaults_here(const DesktopApp& app) {
    return settings::save_desktop_defaults(settings::SettingsPaths::current(), defaults_drafts(app.drafts));
}

}  // namespace

UpdateResult handle(DesktopApp& app, UpdateDefaultProvider message) {
    auto& d = app.drafts;
    d.provider_preset_draft = settings::runtime_provider_id(message.text);
    d.base_url_draft = saved_provider_base_url(message.text).value_or("");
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
    const setup_registry::SetupPreset* preset = settings::setup_preset_by_id(id);
    if (!preset) preset = setup_registry::find_setup_preset(id);
    std::string provider = preset ? preset->runtime_provider_id : id;
    if (!preset) {
        if (const auto* entry = config::lookup(id)) provider = entry->id;
    }
    auto& d = app.drafts;
    d.provider_preset_draft = settings::runtime_provider_id(provider, id);
    if (preset && !preset->default_models.empty()) d.model_draft = preset->default_models.front();
    d.api_key_draft.clear();
    d.api_key_masked = true;
    d.base_url_draft = apply_provider_defaults(saved_provider_base_url(provider), preset, provider).value_or("");
    d.provider_draft = std::move(provider);
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateStarterAgent message) {
    app.drafts.starter_agent_draft = std::move(message.text);
    edited(app);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateDesktopLanguage message) {
    app.drafts.language_draft = std::move(message.text);
    edited(app, false);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateDesktopTheme message) {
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
    auto outcome = save_defaults_here(app);
    // The selected session keeps its old route: drop it so the next prompt opens a new one.
    if (outcome.is_ok() && route_differs_from_defaults(app)) {
        app.selected_session.reset();
        selection_epilogue(app, true);
    }
    return defaults_outcome_handling(app, std::move(outcome));
}

UpdateResult handle(DesktopApp& app, ApplyDefaultRuntimePreset message) {
    app.connection_report.reset();
    auto group = defaults_drafts(app.drafts);
    settings::apply_runtime_preset(group, message.preset);
    store(app.drafts, group);
    return defaults_outcome_handling(app, save_defaults_here(app));
}

UpdateResult handle(DesktopApp& app, ApplyZeroConfigPreset message) {
    app.connection_report.reset();
    auto defaults = defaults_drafts(app.drafts);
    auto skills = skill_drafts(app.drafts);
    auto security = security_drafts(app.drafts);
    auto bridge = bridge_drafts(app.drafts);
    auto outcome =
        settings::apply_zero_config_preset(settings::SettingsPaths::current(), app.snapshot->context,
                                           {defaults, skills, security, bridge}, message.preset);
    store(app.drafts, defaults);
    store(app.drafts, skills);
    store(app.drafts, security);
    store(app.drafts, bridge);
    return defaults_outcome_handling(app, std::move(outcome));
}

UpdateResult handle(DesktopApp& app, PersistStarterAgent message) {
    auto outcome = settings::save_default_profile(settings::SettingsPaths::current(), message.profile_id);
    if (outcome.is_ok()) app.drafts.starter_agent_draft = std::move(message.profile_id);
    return outcome_handling(app, std::move(outcome));
}

UpdateResult handle(DesktopApp& app, PersistDesktopLanguage message) {
    auto outcome = settings::save_desktop_language(settings::SettingsPaths::current(), message.language);
    if (outcome.is_ok()) app.drafts.language_draft = std::move(message.language);
    return outcome_handling(app, std::move(outcome));
}

UpdateResult handle(DesktopApp& app, PersistDesktopTheme message) {
    auto outcome = settings::save_desktop_theme(settings::SettingsPaths::current(), message.theme);
    if (outcome.is_ok()) app.drafts.theme_draft = settings::theme_value(message.theme);
    return outcome_handling(app, std::move(outcome));
}

UpdateResult handle(DesktopApp& app, TestDesktopConnection) {
    if (app.connection_test_in_flight) return std::nullopt;
    app.connection_test_in_flight = true;
    return ConnectionTestTask{app.drafts};
}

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
    if (provider.empty()) {
        show_error(app, "Select a provider before removing a saved key");
        return std::nullopt;
    }
    app.credential_in_flight = true;
    return ForgetCredentialTask{std::string(provider)};
}

UpdateResult handle(DesktopApp& app, DefaultCredentialForgotten message) {
    app.credential_in_flight = false;
    if (!message.result) {
        show_error(app, std::move(message.result.error()));
        app.defaults_feedback = app.status;
        return std::nullopt;
    }
    app.connection_report.reset();
    app.drafts.api_key_draft.clear();
    app.drafts.api_key_masked = true;
    show_text(app, std::move(*message.result));
    app.defaults_feedback = app.status;
    return reload_after_save(app);
}

}  // namespace desktop
