/*
 * Turns the security drafts into JSON patches for the global settings and offers presets that fill
 * those drafts. The save and the token rotation share one path: build_gateway_config checks the
 * gateway choice, desktop_security lays out the object, and write_patch stores it. The preset and
 * toggle functions change the drafts in memory only, so nothing reaches the disk until one of the
 * two writers runs.
 */
#include "desktop/settings/security_settings.hpp"

#include <fmt/format.h>

#include "desktop/common/json_object_file.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/gateway_config.hpp"
#include "desktop/settings/list_entries.hpp"
#include "desktop/settings/patch_writer.hpp"

namespace desktop::settings {

namespace {

// The machine preset and the destructive-exec policy are carried over from the saved state, while
// the switches, sandbox mode and directories come from the drafts. The config is taken by value so
// that its mode and gateway object can be moved into the result. A missing legacy URL is written
// as an explicit null, so the key is present in every patch.
nlohmann::json desktop_security(const SecurityState& saved, const SecurityDrafts& drafts, GatewayConfig config) {
    return {
        {"machinePreset", saved.machine_preset},
        {"destructiveExecPolicy", saved.destructive_exec_policy},
        {"sandboxMode", drafts.sandbox_mode},
        {"gatewayMode", std::move(config.legacy_mode)},
        {"gatewayURL", config.legacy_url ? nlohmann::json(*config.legacy_url) : nlohmann::json(nullptr)},
        {"gateway", std::move(config.gateway)},
        {"browserAutomation", drafts.browser_automation},
        {"conflictGuard", drafts.conflict_guard},
        {"scopedDirectories", split_list_entries(drafts.scoped_directories)},
    };
}

// Tells whether the file already holds the snake_case policy as an object; a value of another type
// counts as absent.
bool has_snake_extension_policy(const SettingsPaths& paths) {
    const auto settings = read_json_object_file(paths.global_settings());
    const auto found = settings.find("extension_policy");
    return found != settings.end() && found->is_object();
}

}  // namespace

SaveOutcome save_security_settings(const SettingsPaths& paths, const SecurityState& saved,
                                   const SecurityDrafts& drafts) {
    // The gateway is checked before any patch is built, so a refused choice leaves the settings
    // file untouched.
    auto config = build_gateway_config(saved.gateway, drafts);
    if (!config) return SaveOutcome::err(config.error());
    nlohmann::json patch = {
        {"extensionPolicy",
         {{"profile", drafts.security_profile},
          {"defaultPermissive", drafts.default_permissive},
          {"allowDangerous", drafts.allow_dangerous}}},
        {"desktopSecurity", desktop_security(saved, drafts, std::move(*config))},
    };
    // The twin is refreshed only where it already exists. Leaving it out would let its old values
    // keep overriding the policy just saved; adding it everywhere would create a second copy to
    // maintain.
    if (has_snake_extension_policy(paths))
        patch["extension_policy"] = {{"profile", drafts.security_profile},
                                     {"default_permissive", drafts.default_permissive},
                                     {"allow_dangerous", drafts.allow_dangerous}};
    auto written = write_patch(Scope::Global, paths, std::move(patch));
    if (!written) return SaveOutcome::err(fmt::format("Failed to save security settings: {}", written.error()));
    return SaveOutcome::ok(fmt::format("Saved security settings in {}", path_text(*written)));
}

// The rotation builds the whole object from the current drafts, so edits to the sandbox, switches,
// directories or gateway that were not yet saved are written along with the new token.
SaveOutcome rotate_gateway_token(const SettingsPaths& paths, const SecurityState& saved, const SecurityDrafts& drafts) {
    auto config = build_gateway_config(saved.gateway, drafts);
    if (!config) return SaveOutcome::err(config.error());
    // Replaces whatever token build_gateway_config put there, and must come before the config is
    // moved into the patch. Indexing creates the `auth` object when the gateway has none.
    config->gateway["auth"]["token"] = new_gateway_token();
    nlohmann::json patch = {{"desktopSecurity", desktop_security(saved, drafts, std::move(*config))}};
    auto written = write_patch(Scope::Global, paths, std::move(patch));
    if (!written) return SaveOutcome::err(fmt::format("Failed to rotate gateway token: {}", written.error()));
    return SaveOutcome::ok(fmt::format("Rotated gateway token in {}", path_text(*written)));
}

// Fills every draft that the two stricter levels share, with `balanced` choosing between the
// pairs. It leaves allow_dangerous alone, so a caller that needs a fixed value must set it, as
// apply_security_preset does. The workspace becomes the whole directory list and replaces earlier
// entries.
void apply_sandbox_preset(SecurityDrafts& drafts, std::string_view workspace, bool balanced) {
    drafts.security_profile = balanced ? "balanced" : "safe";
    drafts.sandbox_mode = balanced ? "workspace_write" : "workspace_scoped";
    drafts.gateway_preset = balanced ? GatewayPreset::LocalOnly : GatewayPreset::Disabled;
    drafts.default_permissive = false;
    drafts.gateway_custom_url.clear();
    drafts.gateway_advanced = false;
    drafts.browser_automation = false;
    drafts.conflict_guard = true;
    drafts.scoped_directories = std::string(workspace);
}

// Safe and balanced go through apply_sandbox_preset and also switch off dangerous actions.
// Permissive sets the same fields one by one, with an empty directory list and the Tailscale
// gateway. A new draft field has to be set on both paths, or it would keep its value from the
// preset chosen before.
void apply_security_preset(SecurityDrafts& drafts, SecurityPreset preset, std::string_view workspace) {
    if (preset != SecurityPreset::Permissive) {
        apply_sandbox_preset(drafts, workspace, preset == SecurityPreset::Balanced);
        drafts.allow_dangerous = false;
        return;
    }
    drafts.security_profile = "permissive";
    drafts.sandbox_mode = "full_access";
    drafts.default_permissive = true;
    drafts.allow_dangerous = true;
    drafts.gateway_preset = GatewayPreset::Tailscale;
    drafts.gateway_custom_url.clear();
    drafts.gateway_advanced = false;
    drafts.browser_automation = true;
    drafts.conflict_guard = false;
    drafts.scoped_directories.clear();
}

// Returns false for Custom, where the typed URL is kept and the advanced part opens, and true for
// the other presets, which clear that URL and close it.
bool apply_gateway_preset(SecurityDrafts& drafts, GatewayPreset preset) {
    drafts.gateway_preset = preset;
    drafts.gateway_advanced = preset == GatewayPreset::Custom;
    if (preset == GatewayPreset::Custom) return false;
    drafts.gateway_custom_url.clear();
    return true;
}

// Opening the advanced part selects Custom. Closing it keeps Custom if a URL was typed and
// otherwise falls back to LocalOnly. The earlier preset is not remembered: Tailscale, opened and
// closed with a blank URL, ends as LocalOnly.
void toggle_gateway_advanced(SecurityDrafts& drafts) {
    drafts.gateway_advanced = !drafts.gateway_advanced;
    if (drafts.gateway_advanced)
        drafts.gateway_preset = GatewayPreset::Custom;
    else if (drafts.gateway_preset == GatewayPreset::Custom && desktop::is_blank(drafts.gateway_custom_url))
        drafts.gateway_preset = GatewayPreset::LocalOnly;
}

}  // namespace desktop::settings
