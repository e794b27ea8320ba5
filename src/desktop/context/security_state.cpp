/*
 * Builds one SecurityState from the global settings file and from the files in the agent
 * directory. Settings are looked up by key in two sections of the settings object, and a lookup
 * that yields nothing gets a fixed default, so one bad value costs one field and not the load. The
 * gateway part is left to load_gateway_state, which also receives the environment; the decision
 * rows come from a separate file with its own version check. Nothing is kept between calls.
 */
#include "desktop/context/security_state.hpp"

#include <algorithm>
#include <map>

#include "config/extension_permissions.hpp"
#include "desktop/common/json_object_file.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/context/json_fields.hpp"
#include "workspace/record_folder.hpp"

namespace desktop {
namespace {


// Elements that are not strings are skipped one by one, so ["a", 3, "b"] gives a and b; a value
// that is not an array gives an empty list.
std::vector<std::string> string_elements(const nlohmann::json* object, std::string_view key) {
    std::vector<std::string> out;
    const auto* value = any_member(object, key);
    if (!value || !value->is_array()) return out;
    for (const auto& element : *value) {
        if (element.is_string()) out.push_back(element.get<std::string>());
    }
    return out;
}

}  // namespace

// Only the extension id is compared. Stability therefore keeps the capability order in which
// permission_decision_rows adds the rows of one extension.
void sort_decision_rows(std::vector<PermissionDecisionSummary>& rows) {
    std::ranges::stable_sort(rows, {}, &PermissionDecisionSummary::extension_id);
}

std::vector<PermissionDecisionSummary> permission_decision_rows(const std::filesystem::path& permissions_path) {
    std::vector<PermissionDecisionSummary> rows;
    auto text = workspace::read_text_file(permissions_path);
    if (!text) return rows;
    auto file = config::PermissionsFile::deserialize(*text);
    if (!file || file->version != config::PermissionsFile::kSupportedVersion) return rows;
    for (const auto& [extension, decisions] : file->decisions) {
        // A later decision replaces an earlier one for the same capability: allow, then deny,
        // leaves one deny row. The pointers refer into file->decisions, so `file` must outlive
        // this map.
        std::map<std::string, const config::PersistedDecision*> latest;  // by capability
        for (const auto& decision : decisions) latest.insert_or_assign(decision.capability, &decision);
        for (const auto& [capability, decision] : latest) {
            rows.push_back({extension, capability, decision->allow, decision->decided_at});
        }
    }
    sort_decision_rows(rows);
    return rows;
}

SecurityState load_security_state(const std::filesystem::path& settings_path, const LoadEnvironment& env) {
    // `policy` and `security` point into this object, so it has to stay alive and unchanged until
    // the state is filled.
    const auto settings = read_json_object_file(settings_path);
    const auto* policy = object_member(&settings, "extensionPolicy");
    const auto* security = object_member(&settings, "desktopSecurity");
    const auto agent = agent_dir(env);

    SecurityState state;
    state.profile = string_member(policy, "profile").value_or("permissive");
    state.default_permissive = bool_member(policy, "defaultPermissive").value_or(false);
    state.allow_dangerous = bool_member(policy, "allowDangerous").value_or(false);
    state.machine_preset = string_member(security, "machinePreset").value_or("primary");
    state.destructive_exec_policy = string_member(security, "destructiveExecPolicy").value_or("confirm");
    state.sandbox_mode = string_member(security, "sandboxMode").value_or("workspace_write");
    state.gateway = load_gateway_state(security ? *security : nlohmann::json(), env);
    state.browser_automation = bool_member(security, "browserAutomation").value_or(false);
    // Unlike the other flags read here, this one is on unless the settings turn it off.
    state.conflict_guard = bool_member(security, "conflictGuard").value_or(true);
    state.scoped_directories = string_elements(security, "scopedDirectories");
    state.permissions_path = path_text(agent / "extension-permissions.json");
    state.auth_path = path_text(agent / "auth.json");
    state.desktop_log_path = path_text(agent / "desktop.log");
    state.diagnostics_path = path_text(agent);
    state.permission_decisions = permission_decision_rows(agent / "extension-permissions.json");
    // Only the number of top-level entries is taken from the credential file; no value from it
    // enters the state.
    state.auth_provider_count = read_json_object_file(agent / "auth.json").size();
    return state;
}

}  // namespace desktop
