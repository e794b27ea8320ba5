/*
 * Splits the flat draft state into the value groups of the settings sections and writes groups
 * back into it. The readers fill a group by position, while the store overloads assign by name and
 * touch only their own group's fields. Reading a group, changing it and storing it leaves the
 * other drafts as they were.
 */
#include "desktop/app/settings_drafts.hpp"

namespace desktop {

settings::DefaultsDrafts defaults_drafts(const DesktopDrafts& d) {
    // The order must match the member order of the group. Two swapped values of the same type
    // would still compile and end up in each other's field.
    return {d.provider_preset_draft, d.provider_draft,      d.model_draft,    d.base_url_draft, d.api_key_draft,
            d.api_key_masked,        d.starter_agent_draft, d.language_draft, d.theme_draft,    d.check_for_updates};
}

settings::SkillDrafts skill_drafts(const DesktopDrafts& d) {
    return {d.skill_commands_enabled, d.global_skill_paths, d.project_skill_paths};
}

settings::BridgeDrafts bridge_drafts(const DesktopDrafts& d) {
    return {d.bridge_enabled, d.bridge_port, d.bridge_control_plane_url, d.bridge_device_label};
}

settings::SecurityDrafts security_drafts(const DesktopDrafts& d) {
    // The same ten fields, in the same order, as the matching store() below.
    return {d.security_profile, d.sandbox_mode,       d.default_permissive, d.allow_dangerous,  d.browser_automation,
            d.conflict_guard,   d.scoped_directories, d.gateway_preset,     d.gateway_advanced, d.gateway_custom_url};
}

settings::AgentEditorDrafts agent_editor_drafts(const DesktopDrafts& d) {
    return {d.agent_profile_id, d.custom_agent_id, d.agent_display_name, d.agent_description, d.agent_mode,
            d.agent_provider,   d.agent_model,     d.agent_skills,       d.agent_prompts};
}

settings::ChannelEditorDrafts channel_editor_drafts(const DesktopDrafts& d) {
    return {d.channel_binding_id, d.channel_enabled, d.channel_agent_profile, d.channel_field_values};
}

// A field added to the group has to be added both here and in defaults_drafts, or changes to it
// are lost on the way back.
void store(DesktopDrafts& d, const settings::DefaultsDrafts& g) {
    d.provider_preset_draft = g.provider_preset_draft;
    d.provider_draft = g.provider_draft;
    d.model_draft = g.model_draft;
    d.base_url_draft = g.base_url_draft;
    d.api_key_draft = g.api_key_draft;
    d.api_key_masked = g.api_key_masked;
    d.starter_agent_draft = g.starter_agent_draft;
    d.language_draft = g.language_draft;
    d.theme_draft = g.theme_draft;
    d.check_for_updates = g.check_for_updates;
}

void store(DesktopDrafts& d, const settings::SkillDrafts& g) {
    d.skill_commands_enabled = g.skill_commands_enabled;
    d.global_skill_paths = g.global_skill_paths;
    d.project_skill_paths = g.project_skill_paths;
}

// Every field is written, so begin with the group from bridge_drafts and change what is needed; a
// group built from scratch would overwrite the remaining drafts with its defaults.
void store(DesktopDrafts& d, const settings::BridgeDrafts& g) {
    d.bridge_enabled = g.bridge_enabled;
    d.bridge_port = g.bridge_port;
    d.bridge_control_plane_url = g.bridge_control_plane_url;
    d.bridge_device_label = g.bridge_device_label;
}

// Values land as given and no field is checked against another, so any rule between them must
// already hold before the call.
void store(DesktopDrafts& d, const settings::SecurityDrafts& g) {
    d.security_profile = g.security_profile;
    d.sandbox_mode = g.sandbox_mode;
    d.default_permissive = g.default_permissive;
    d.allow_dangerous = g.allow_dangerous;
    d.browser_automation = g.browser_automation;
    d.conflict_guard = g.conflict_guard;
    d.scoped_directories = g.scoped_directories;
    d.gateway_preset = g.gateway_preset;
    d.gateway_advanced = g.gateway_advanced;
    d.gateway_custom_url = g.gateway_custom_url;
}

}  // namespace desktop
