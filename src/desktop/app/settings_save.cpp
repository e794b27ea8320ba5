/*
 * Carries out a settings save from plain data. run_task passes the task's paths and write to
 * perform, which visits the variant and lets overload resolution on the held type pick the
 * write_one that calls the matching editor function. The result, an outcome plus an optional
 * profile id, becomes a SettingsSaved message. Nothing here touches DesktopApp: the write works on
 * the copies in the task.
 */
#include "desktop/app/settings_save.hpp"


#include "desktop/app/debug_form.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/settings/agent_profiles.hpp"
#include "desktop/settings/bridge_settings.hpp"
#include "desktop/settings/channel_binding.hpp"
#include "desktop/settings/defaults_save.hpp"
#include "desktop/settings/security_settings.hpp"
#include "desktop/settings/simple_editors.hpp"
#include "desktop/settings/skill_settings.hpp"
#include "desktop/settings/zero_config.hpp"

namespace desktop {
namespace {

using settings::SaveOutcome;
using settings::SettingsPaths;

// Wraps an outcome with no new profile to report; created_profile stays empty, so the handler
// leaves the profile draft alone.
SettingsWriteResult done(SaveOutcome outcome) {
    return {std::move(outcome), std::nullopt};
}

SettingsWriteResult write_one(const SettingsPaths& p, const DefaultsWrite& w) {
    return done(settings::save_desktop_defaults(p, w.drafts));
}
// The four draft groups go in by position: defaults, skills, security, bridge. The saved security
// state travels beside them as its own argument.
SettingsWriteResult write_one(const SettingsPaths& p, const ZeroConfigWrite& w) {
    return done(settings::save_zero_config_bundle(p, w.saved_security, {w.defaults, w.skills, w.security, w.bridge},
                                                  w.preset));
}
SettingsWriteResult write_one(const SettingsPaths& p, const StarterAgentWrite& w) {
    return done(settings::save_default_profile(p, w.profile_id));
}
SettingsWriteResult write_one(const SettingsPaths& p, const LanguageWrite& w) {
    return done(settings::save_desktop_language(p, w.language));
}
SettingsWriteResult write_one(const SettingsPaths& p, const ThemeWrite& w) {
    return done(settings::save_desktop_theme(p, w.theme));
}
SettingsWriteResult write_one(const SettingsPaths& p, const SkillsWrite& w) {
    return done(settings::save_skill_settings(p, w.drafts));
}
SettingsWriteResult write_one(const SettingsPaths& p, const BridgeWrite& w) {
    return done(settings::save_bridge_settings(p, w.drafts));
}
SettingsWriteResult write_one(const SettingsPaths& p, const SecurityWrite& w) {
    return done(settings::save_security_settings(p, w.saved, w.drafts));
}
SettingsWriteResult write_one(const SettingsPaths& p, const GatewayTokenWrite& w) {
    return done(settings::rotate_gateway_token(p, w.saved, w.drafts));
}
SettingsWriteResult write_one(const SettingsPaths& p, const AgentProfileWrite& w) {
    return done(settings::save_agent_profile(p, w.profiles, w.drafts));
}
// The one write that can report an id. An error becomes an Err outcome without one; a success
// moves the text into the outcome and the id into created_profile, which the handler puts into the
// profile draft.
SettingsWriteResult write_one(const SettingsPaths& p, const AgentProfileCreate& w) {
    auto created = settings::create_agent_profile(p, w.profiles, w.drafts);
    if (!created) return done(SaveOutcome::err(std::move(created.error())));
    return {SaveOutcome::ok(std::move(created->text)), std::move(created->id)};
}
SettingsWriteResult write_one(const SettingsPaths& p, const AgentProfileReset& w) {
    return done(settings::reset_agent_profile(p, w.profiles, w.profile_id));
}
SettingsWriteResult write_one(const SettingsPaths& p, const ChannelBindingWrite& w) {
    return done(settings::save_channel_binding(p, w.bindings, w.drafts));
}

}  // namespace

// Each alternative of SettingsWrite needs a write_one overload above; a new one without it fails
// to compile.
SettingsWriteResult perform(const SettingsPaths& paths, const SettingsWrite& write) {
    return std::visit([&](const auto& w) { return write_one(paths, w); }, write);
}

DesktopMessage run_task(const SaveSettingsTask& task, Services&) {
    auto result = perform(task.paths, task.write);
    return SettingsSaved{std::move(result.outcome), std::move(result.created_profile)};
}

}  // namespace desktop

namespace desktop::settings {

// Wraps the text as debug::write renders it: Ok(...) for a success, Err(...) for a failure.
void write_debug(std::string& out, const SaveOutcome& value) {
    out += value.is_ok() ? "Ok(" : "Err(";
    debug::write(out, value.text);
    out += ')';
}

}  // namespace desktop::settings
