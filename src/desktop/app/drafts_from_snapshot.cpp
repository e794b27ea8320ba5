// The drafts record as a snapshot gives it.

#include <fmt/format.h>

#include "desktop/app/app_state.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

// Puts the separator before every item but the first, so {"a", "b"} becomes "a; b", one item stays
// as it is and an empty list gives an empty text.
std::string join_list(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += "; ";
        joined += items[i];
    }
    return joined;
}

// The starter agent counts only while a listed profile has its id; otherwise the first listed
// profile is taken, and "main" stands in when none is listed, so the result is never taken from an
// empty list.
std::string starting_profile_id(const DesktopContext& context) {
    for (const auto& profile : context.agent_profiles)
        if (profile.id == context.defaults.starter_agent) return profile.id;
    return context.agent_profiles.empty() ? std::string("main") : context.agent_profiles.front().id;
}

void copy_defaults(DesktopDrafts& drafts, const DesktopDefaultsState& defaults) {
    drafts.provider_preset_draft = defaults.default_provider_preset;
    drafts.provider_draft = defaults.default_provider;
    drafts.model_draft = defaults.default_model;
    drafts.base_url_draft = defaults.default_base_url;
    drafts.starter_agent_draft = defaults.starter_agent;
    drafts.language_draft = defaults.desktop_language;
    drafts.theme_draft = defaults.desktop_theme;
    drafts.check_for_updates = defaults.check_for_updates;
    drafts.skill_commands_enabled = defaults.enable_skill_commands;
}

void copy_bridge_and_security(DesktopDrafts& drafts, const DesktopContext& context) {
    drafts.bridge_enabled = context.local_bridge.enabled;
    // The draft holds the port as text, so a port of 8080 becomes "8080".
    drafts.bridge_port = fmt::format("{}", context.local_bridge.port);
    drafts.bridge_control_plane_url = context.local_bridge.control_plane_url;
    drafts.bridge_device_label = context.local_bridge.device_label;
    const SecurityState& security = context.security;
    drafts.security_profile = security.profile;
    drafts.sandbox_mode = security.sandbox_mode;
    drafts.default_permissive = security.default_permissive;
    drafts.allow_dangerous = security.allow_dangerous;
    drafts.browser_automation = security.browser_automation;
    drafts.conflict_guard = security.conflict_guard;
    drafts.scoped_directories = join_list(security.scoped_directories);
    drafts.gateway_preset = security.gateway.preset;
    // Derived rather than stored: the advanced part starts open exactly when the preset is Custom,
    // the case in which the custom URL matters.
    drafts.gateway_advanced = security.gateway.preset == GatewayPreset::Custom;
    drafts.gateway_custom_url = security.gateway.custom_url;
    drafts.global_skill_paths = join_list(context.global_skill_paths);
    drafts.project_skill_paths = join_list(context.project_skill_paths);
}

}  // namespace

DesktopDrafts DesktopDrafts::from_snapshot(const DesktopSnapshot& snapshot) {
    const DesktopContext& context = snapshot.context;
    DesktopDrafts drafts;
    drafts.agent_profile_id = starting_profile_id(context);
    // Rows are taken in snapshot order: the name comes from the first session, whichever one is
    // selected in the window, and is empty without sessions.
    drafts.session_name_draft = snapshot.sessions.empty() ? std::string() : snapshot.sessions.front().title;
    copy_defaults(drafts, context.defaults);
    copy_bridge_and_security(drafts, context);
    drafts.channel_binding_id = context.channel_bindings.empty() ? std::string() : context.channel_bindings.front().id;
    // Both ids must be set before these calls, which look them up and fill the matching editor
    // fields. With no profiles the id stays "main", with no bindings it stays empty; the lookup
    // then finds nothing and the editor fields keep their initial values.
    DesktopApp::select_agent_profile(drafts, context.agent_profiles, drafts.agent_profile_id);
    DesktopApp::select_channel_binding(drafts, context.channel_bindings, drafts.channel_binding_id);
    return drafts;
}

}  // namespace desktop
