// The agent profile and channel binding editors.
#include "desktop/app/editor_update.hpp"
#include "desktop/app/settings_drafts.hpp"
#include "desktop/app/settings_save_update.hpp"
#include "desktop/app/composer_update.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

// Typing and toggling change only `app.drafts` and return no task. A save, a create or a profile
// reset instead passes `start_save` the profile or binding list of the current snapshot together
// with what it needs from the drafts. The channel reset differs from the profile reset: it reloads
// the drafts from the snapshot and starts no save. Text handlers end in `set_text`, whose empty
// result means that no background task follows.
UpdateResult set_text(std::string& field, std::string text) {
    field = std::move(text);
    return std::nullopt;
}

const DesktopContext& context(const DesktopApp& app) {
    // The reference points into the current snapshot, so it must not be kept past a change of
    // `app.snapshot`.
    return app.snapshot->context;
}

}  // namespace

UpdateResult handle(DesktopApp& app, UpdateAgentDisplayName m) {
    return set_text(app.drafts.agent_display_name, std::move(m.text));
}
UpdateResult handle(DesktopApp& app, UpdateAgentDescription m) {
    return set_text(app.drafts.agent_description, std::move(m.text));
}
UpdateResult handle(DesktopApp& app, SetAgentModeFollowMain) {
    return set_text(app.drafts.agent_mode, "follow_main");
}
UpdateResult handle(DesktopApp& app, SetAgentModeOverride) {
    return set_text(app.drafts.agent_mode, "override");
}
UpdateResult handle(DesktopApp& app, UpdateAgentProvider m) {
    return set_text(app.drafts.agent_provider, std::move(m.text));
}
UpdateResult handle(DesktopApp& app, UpdateAgentModel m) {
    return set_text(app.drafts.agent_model, std::move(m.text));
}
UpdateResult handle(DesktopApp& app, UpdateAgentSkills m) {
    return set_text(app.drafts.agent_skills, std::move(m.text));
}
UpdateResult handle(DesktopApp& app, UpdateAgentPrompts m) {
    return set_text(app.drafts.agent_prompts, std::move(m.text));
}
UpdateResult handle(DesktopApp& app, UpdateCustomAgentId m) {
    return set_text(app.drafts.custom_agent_id, std::move(m.text));
}

UpdateResult handle(DesktopApp& app, SaveAgentProfile) {
    return start_save(app, AgentProfileWrite{context(app).agent_profiles, agent_editor_drafts(app.drafts)});
}

UpdateResult handle(DesktopApp& app, CreateAgentProfile) {
    // Takes the same inputs as a save; only the task type tells `start_save` that a profile is to
    // be created.
    return start_save(app, AgentProfileCreate{context(app).agent_profiles, agent_editor_drafts(app.drafts)});
}

UpdateResult handle(DesktopApp& app, ResetAgentProfile) {
    // Only the id of the profile in the editor is passed on, so unsaved edits in the other drafts
    // play no part.
    return start_save(app, AgentProfileReset{context(app).agent_profiles, app.drafts.agent_profile_id});
}

UpdateResult handle(DesktopApp& app, ToggleChannelEnabled m) {
    app.drafts.channel_enabled = m.enabled;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, UpdateChannelAgentProfile m) {
    return set_text(app.drafts.channel_agent_profile, std::move(m.text));
}

UpdateResult handle(DesktopApp& app, UpdateChannelField m) {
    // Typed and toggled values share one map keyed by field id, so a later message of either kind
    // replaces the earlier value whole, including its type.
    app.drafts.channel_field_values.insert_or_assign(std::move(m.field_id), ChannelFieldValue(std::move(m.value)));
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, ToggleChannelField m) {
    app.drafts.channel_field_values.insert_or_assign(std::move(m.field_id), ChannelFieldValue(m.value));
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SaveChannelBinding) {
    return start_save(app, ChannelBindingWrite{context(app).channel_bindings, channel_editor_drafts(app.drafts)});
}

UpdateResult handle(DesktopApp& app, ResetChannelBinding) {
    // Loads the saved binding over the unsaved edits; an id the snapshot does not list changes
    // nothing, yet the status text is shown all the same.
    DesktopApp::select_channel_binding(app.drafts, context(app).channel_bindings, app.drafts.channel_binding_id);
    show_text(app, "Channel editor reset");
    return std::nullopt;
}

}  // namespace desktop
