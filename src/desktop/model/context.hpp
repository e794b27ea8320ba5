#pragma once

// The resolved configuration of one load of the desktop: paths, settings, systems, agent
// profiles, channel bindings, skills and the security posture. Built whole by the context
// loader, then only read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/channel_binding.hpp"
#include "desktop/model/security_state.hpp"

namespace desktop {

struct DesktopDefaultsState {
    std::string default_provider_preset;
    std::string default_provider;
    std::string default_model;
    std::string default_base_url;  // empty when the model registry gives none
    std::string starter_agent;
    std::string desktop_language;
    std::string desktop_theme;
    bool check_for_updates = false;
    bool enable_skill_commands = false;

    bool operator==(const DesktopDefaultsState&) const = default;
};

struct OnboardingState {
    bool completed = false;
    std::optional<std::uint32_t> version;
    std::string chosen_provider;
    std::string chosen_model;
    std::string chosen_agent_profile;

    bool operator==(const OnboardingState&) const = default;
};

struct LocalBridgeState {
    bool enabled = false;
    std::uint16_t port = 0;
    std::string control_plane_url;
    std::string device_label;
    std::optional<std::string> device_id;  // present once paired
    // Scope names: "systems_read", "artifacts_read", "remote_launch", "vault_metadata_sync",
    // "artifact_sync".
    std::vector<std::string> allowed_scopes;

    bool operator==(const LocalBridgeState&) const = default;
};

// One system of the settings, or the single fallback system made from the desktop defaults.
struct SystemSummary {
    std::string id;
    std::string name;
    std::string template_type;
    std::string status;  // "active", "archived" or "draft"
    std::string description;
    std::optional<std::string> provider;
    std::optional<std::string> model;
    std::uint64_t role_count = 0;
    std::vector<std::string> top_roles;  // at most four
    std::uint64_t enabled_memory_count = 0;
    std::uint64_t total_memory_count = 0;
    std::uint64_t binding_count = 0;
    std::uint64_t automation_count = 0;
    std::uint64_t skill_count = 0;
    std::uint64_t prompt_count = 0;
    std::optional<std::string> default_role;
    std::uint64_t task_route_count = 0;
    std::string permission_summary;
    bool has_baseline = false;
    std::optional<std::string> baseline_snapshot_id;
    std::optional<std::string> active_snapshot_id;
    std::optional<std::string> current_branch_id;
    std::uint64_t artifact_count = 0;
    std::uint64_t snapshot_count = 0;
    std::uint64_t branch_count = 0;
    std::optional<std::string> updated_at;
    bool is_active = false;
    bool is_fallback = false;
    // The stored system had no id and got one made up from the clock while it was read.
    bool id_synthesized = false;

    bool operator==(const SystemSummary&) const = default;
};

struct AgentChoice {
    std::string id;
    std::string display_name;

    bool operator==(const AgentChoice&) const = default;
};

struct AgentProfileSummary {
    std::string id;
    std::string display_name;
    std::string description;
    std::string mode_id;  // "override" or "follow_main"
    std::string mode_label;
    std::optional<std::string> provider;  // only in override mode
    std::optional<std::string> model;     // only in override mode
    std::vector<std::string> skills;
    std::vector<std::string> builtin_skills;
    std::vector<std::string> prompts;
    std::string skill_scope;
    bool has_customizations = false;
    bool is_builtin = false;
    std::optional<std::string> base_display_name;
    std::optional<std::string> base_description;
    std::optional<std::string> base_mode_id;
    std::optional<std::string> base_provider;
    std::optional<std::string> base_model;
    std::vector<std::string> base_prompts;

    bool operator==(const AgentProfileSummary&) const = default;
};

enum class SkillTrust : std::uint8_t { Trusted, Review, Risky };

struct DiscoveredSkill {
    std::string name;
    std::string description;
    std::string source;  // "user", "project", "bundle" or "path"
    std::string path;
    SkillTrust trust = SkillTrust::Trusted;
    std::string trust_reason;
    bool disable_model_invocation = false;

    bool operator==(const DiscoveredSkill&) const = default;
};

struct DesktopContext {
    std::string cwd;
    std::string active_system_id;
    std::vector<SystemSummary> systems;  // the active entries first
    OnboardingState onboarding;
    LocalBridgeState local_bridge;
    std::string global_settings_path;
    std::string global_models_path;
    // The base URL models.json saves for each provider id (trimmed, never blank).
    std::map<std::string, std::string> provider_base_urls;
    std::string project_settings_path;
    std::string sessions_dir;
    std::string artifact_library_path;
    std::string vault_root_path;
    std::string control_plane_state_path;
    std::string control_plane_workers_path;
    std::string workspace_agents_path;
    std::string workspace_memory_path;
    std::string workspace_heartbeat_path;
    std::string workspace_daily_memory_root;
    bool workspace_agents_exists = false;
    bool workspace_memory_exists = false;
    bool workspace_heartbeat_exists = false;
    std::uint64_t workspace_daily_memory_note_count = 0;
    std::string global_skills_root;
    std::string project_skills_root;
    std::vector<std::string> bundled_skill_catalog_roots;
    std::vector<AgentChoice> agent_choices;  // one per agent profile, same order
    std::vector<AgentProfileSummary> agent_profiles;
    std::vector<ChannelBindingSummary> channel_bindings;
    SecurityState security;
    std::vector<DiscoveredSkill> discovered_skills;
    std::vector<std::string> skill_diagnostics;
    DesktopDefaultsState defaults;
    std::vector<std::string> global_skill_paths;
    std::vector<std::string> project_skill_paths;

    bool operator==(const DesktopContext&) const = default;
};

// First agent profile / choice with this id, or null.
const AgentProfileSummary* find_agent_profile(const DesktopContext& context, std::string_view id);
const AgentChoice* find_agent_choice(const DesktopContext& context, std::string_view id);

}  // namespace desktop
