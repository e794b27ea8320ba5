#pragma once

// The edited values the settings editors read (and the presets fill), grouped by form.
// The application's drafts record holds one of each; the editors take the group they
// need, so they never see the rest of the application state.

#include <string>
#include <unordered_map>

#include "desktop/model/channel_binding.hpp"
#include "desktop/model/security_state.hpp"

namespace desktop::settings {

// Desktop defaults of the Settings tab.
struct DefaultsDrafts {
    std::string provider_preset_draft;  // preset key; blank: derived from the provider
    std::string provider_draft;
    std::string model_draft;
    std::string base_url_draft;  // blank: the provider's default URL
    std::string api_key_draft;   // blank: keep the stored key
    bool api_key_masked = true;
    std::string starter_agent_draft;
    std::string language_draft;
    std::string theme_draft;
    bool check_for_updates = true;

    bool operator==(const DefaultsDrafts&) const = default;
};

struct SkillDrafts {
    bool skill_commands_enabled = false;
    std::string global_skill_paths;  // entries cut at newlines, "," and ";"
    std::string project_skill_paths;

    bool operator==(const SkillDrafts&) const = default;
};

struct BridgeDrafts {
    bool bridge_enabled = false;
    std::string bridge_port;
    std::string bridge_control_plane_url;
    std::string bridge_device_label;

    bool operator==(const BridgeDrafts&) const = default;
};

struct SecurityDrafts {
    std::string security_profile;  // stored as typed
    std::string sandbox_mode;      // stored as typed
    bool default_permissive = false;
    bool allow_dangerous = false;
    bool browser_automation = false;
    bool conflict_guard = true;
    std::string scoped_directories;  // entries cut at newlines, "," and ";"
    GatewayPreset gateway_preset = GatewayPreset::Disabled;
    bool gateway_advanced = false;
    std::string gateway_custom_url;

    bool operator==(const SecurityDrafts&) const = default;
};

// The agent profile editor of the Agents tab.
struct AgentEditorDrafts {
    std::string agent_profile_id;  // the profile being edited
    std::string custom_agent_id;   // typed id of a new profile
    std::string agent_display_name;
    std::string agent_description;
    std::string agent_mode;  // "follow_main" or "override"
    std::string agent_provider;
    std::string agent_model;
    std::string agent_skills;   // entries cut at newlines, "," and ";"
    std::string agent_prompts;  // likewise

    bool operator==(const AgentEditorDrafts&) const = default;
};

// The channel binding editor of the Channels tab.
struct ChannelEditorDrafts {
    std::string channel_binding_id;
    bool channel_enabled = false;
    std::string channel_agent_profile;
    std::unordered_map<std::string, ChannelFieldValue> channel_field_values;

    bool operator==(const ChannelEditorDrafts&) const = default;
};

}  // namespace desktop::settings
