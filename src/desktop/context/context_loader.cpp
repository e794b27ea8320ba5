/*
 * Builds one DesktopContext snapshot by running the loading steps in a fixed order. Paths are
 * settled first, then the merged typed settings, then what derives from them: defaults, profiles,
 * bindings, security and system summaries. Later steps read fields that earlier ones put into the
 * context, such as the active system id, so they cannot be swapped freely. Skills, workspace paths
 * and doctrine come last, through helpers that write straight into the same object.
 */
#include "desktop/context/context_loader.hpp"

#include "desktop/common/json_object_file.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/common/settings_readers.hpp"
#include "desktop/context/agent_profiles.hpp"
#include "desktop/context/channel_bindings.hpp"
#include "desktop/context/context_defaults.hpp"
#include "desktop/context/effective_settings.hpp"
#include "desktop/context/security_state.hpp"
#include "desktop/context/skill_discovery.hpp"
#include "desktop/context/systems.hpp"
#include "platform/environment.hpp"
#include "workspace/safe_path.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Resolves the configured skill entries in their stored order. An unset list gives an empty
// result, and the home directory is looked up once for all entries, and only when there is a list.
std::vector<fs::path> explicit_skill_paths(const config::Config& settings, const fs::path& cwd, const fs::path& agent,
                                           const LoadEnvironment& env) {
    std::vector<fs::path> paths;
    if (!settings.skills) return paths;
    const auto home = env.home_dir();
    for (const auto& entry : *settings.skills) paths.push_back(settings::resolve_skill_path_entry(entry, cwd, agent, home));
    return paths;
}

void fill_skills(DesktopContext& context, const config::Config& settings, const fs::path& cwd, const fs::path& agent,
                 const LoadEnvironment& env) {
    // These two lists come from each raw settings file by itself, while explicit_skill_paths below
    // works on the merged settings, where a project list replaces the global one whole. The two
    // views can therefore differ.
    context.global_skill_paths = read_skill_paths(context.global_settings_path);
    context.project_skill_paths = read_skill_paths(context.project_settings_path);
    // The values are given by position, so they must stay in the member order of SkillRoots.
    SkillRoots roots{cwd, cwd / ".kivo" / "skills", agent / "skills", starter_skill_catalogs(env, cwd)};
    for (const auto& root : roots.starter_catalogs) context.bundled_skill_catalog_roots.push_back(path_text(root));
    auto found = discover_skills(roots, explicit_skill_paths(settings, cwd, agent, env));
    context.discovered_skills = std::move(found.skills);
    context.skill_diagnostics = std::move(found.diagnostics);
    context.global_skills_root = path_text(roots.global_catalog);
    context.project_skills_root = path_text(roots.project_catalog);
}

void fill_workspace_paths(DesktopContext& context, const fs::path& project_dir, const LoadEnvironment& env) {
    // Sessions follow KIVO_SESSIONS_DIR or the agent directory, unlike the other paths here, which
    // lie below the project directory.
    context.sessions_dir = path_text(sessions_dir(env));
    // An active id that is no plain folder name names no artifact folder at all.
    auto artifacts = workspace::child_path(project_dir / "artifacts", context.active_system_id);
    context.artifact_library_path = artifacts ? path_text(*artifacts) : std::string();
    context.vault_root_path = path_text(project_dir / "vault");
    context.control_plane_state_path = path_text(project_dir / "control-plane" / "operator-console.json");
    context.control_plane_workers_path = path_text(project_dir / "control-plane" / "workers.json");
}

// The settings files the stored systems may come from, the one that wins first.
std::vector<fs::path> systems_sources(const LoadEnvironment& env, const fs::path& cwd, const fs::path& global_settings,
                                      const fs::path& project_settings) {
    // The choice of files must match effective_settings, or the stamps would describe systems from
    // another file than the settings. The project file comes first because its system list
    // replaces the global one whole.
    if (auto override_path = env.env("KIVO_CONFIG_PATH")) return {cwd / platform::path_from_utf8(*override_path)};
    return {project_settings, global_settings};
}

}  // namespace

DesktopContext load_desktop_context(const LoadEnvironment& env) {
    const fs::path cwd = workspace_dir(env);
    const fs::path agent = agent_dir(env);
    const fs::path project_dir = cwd / ".kivo";
    const fs::path global_settings = agent / "settings.json";
    const fs::path global_models = agent / "models.json";

    DesktopContext context;
    context.cwd = path_text(cwd);
    context.global_settings_path = path_text(global_settings);
    context.global_models_path = path_text(global_models);
    context.project_settings_path = path_text(project_dir / "settings.json");

    config::Config settings = effective_settings(env, cwd, global_settings, project_dir / "settings.json");
    const auto stored_stamps = stored_system_stamps(systems_sources(env, cwd, global_settings, project_dir / "settings.json"));
    // Stamping changes the settings in place, so it runs before any step that reads the systems
    // from them. Without a clock the time passed is 0.
    stamp_stored_systems(settings, stored_stamps, env.now_ms ? env.now_ms() : 0);
    // One flag per stamp record, in the same order as stored_stamps, so that
    // build_system_summaries gets them alongside the settings.
    std::vector<bool> ids_stored;
    for (const StoredSystemStamps& stamps : stored_stamps) ids_stored.push_back(stamps.id);
    context.defaults = load_defaults(settings, global_settings, global_models, env);
    context.provider_base_urls = settings::read_models_base_urls(global_models);
    context.onboarding = onboarding_state(settings);
    context.local_bridge = local_bridge_state(settings);
    // Must be set before the system summaries and before fill_workspace_paths, which names the
    // artifact folder after it.
    context.active_system_id = active_system_id(settings);
    context.agent_profiles = build_agent_profiles(settings);
    context.agent_choices = agent_choices(context.agent_profiles);
    context.channel_bindings = build_channel_bindings(settings);
    context.security = load_security_state(global_settings, env);
    // The fallback inputs are taken from the context itself, so defaults, profiles, bindings and
    // security have to be filled by now; moved further up, this call would see empty values.
    context.systems = build_system_summaries(
        settings, context.active_system_id, project_dir,
        FallbackInputs{context.defaults, context.agent_profiles, context.channel_bindings, context.security},
        ids_stored);
    fill_skills(context, settings, cwd, agent, env);
    fill_workspace_paths(context, project_dir, env);
    read_workspace_doctrine(cwd, context);
    return context;
}

DesktopContext load_desktop_context() { return load_desktop_context(LoadEnvironment::real()); }

}  // namespace desktop
