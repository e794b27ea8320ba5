/*
 * Decides which settings files count and merges them into one Config. With an override path that
 * file stands alone; otherwise the project file is laid over the global one, key by key. Merging
 * rests on optionals, where an unset project key leaves the global value in place, and the bridge
 * record has its own field rules. A failed load ends in a default Config, not in a partial merge.
 */
#include "desktop/context/effective_settings.hpp"

#include "platform/environment.hpp"

namespace desktop {
namespace {

// Set is what counts, not filled: a project list that is present but empty still replaces a global
// list that has entries.
template <typename T>
void take_if_set(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}

// Three fields are not optional and need their own rule for "unset". Enabled is an OR, so a
// project cannot switch off a bridge the global file switches on. A project port equal to the
// default counts as unset: with a global port of 9000 it stays 9000. An empty scope list keeps the
// global scopes.
config::BridgeSettings merge_bridge(config::BridgeSettings global, const config::BridgeSettings& project) {
    global.enabled = global.enabled || project.enabled;
    if (project.port != config::kDefaultBridgePort) global.port = project.port;
    take_if_set(global.control_plane_url, project.control_plane_url);
    take_if_set(global.device_label, project.device_label);
    take_if_set(global.device_id, project.device_id);
    if (!project.allowed_scopes.empty()) global.allowed_scopes = project.allowed_scopes;
    return global;
}

}  // namespace

std::optional<config::Config> load_settings_file(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return std::nullopt;
    auto config = config::Config::load(path);
    if (!config) return std::nullopt;
    return std::move(*config);
}

config::Config overlay_settings(config::Config global, const config::Config& project) {
    // A key added to Config takes no project value until it gets a line here.
    take_if_set(global.default_provider, project.default_provider);
    take_if_set(global.default_model, project.default_model);
    take_if_set(global.starter_agent, project.starter_agent);
    take_if_set(global.desktop_language, project.desktop_language);
    take_if_set(global.theme, project.theme);
    take_if_set(global.check_for_updates, project.check_for_updates);
    take_if_set(global.enable_skill_commands, project.enable_skill_commands);
    take_if_set(global.active_system_id, project.active_system_id);
    take_if_set(global.systems, project.systems);
    take_if_set(global.agent_profiles, project.agent_profiles);
    take_if_set(global.skills, project.skills);
    take_if_set(global.bindings, project.bindings);
    take_if_set(global.onboarding, project.onboarding);
    // The field merge needs both records; with just one present, that one is taken as it is.
    if (global.bridge && project.bridge) {
        global.bridge = merge_bridge(*global.bridge, *project.bridge);
    } else {
        take_if_set(global.bridge, project.bridge);
    }
    return global;
}

config::Config effective_settings(const LoadEnvironment& env, const std::filesystem::path& cwd,
                          const std::filesystem::path& global_settings, const std::filesystem::path& project_settings) {
    // When the override is set the function returns here in any case, so a file that fails to load
    // does not fall back to the global and project files.
    if (auto override_path = env.env("KIVO_CONFIG_PATH")) {
        // An absolute path replaces `cwd` when joined.
        return load_settings_file(cwd / platform::path_from_utf8(*override_path)).value_or(config::Config{});
    }
    auto global = load_settings_file(global_settings);
    if (!global) return config::Config{};
    auto project = load_settings_file(project_settings);
    if (!project) return config::Config{};
    return overlay_settings(std::move(*global), *project);
}

}  // namespace desktop
