/*
 * Applies a whole set-up in one step: fills four groups of drafts from the chosen preset, copies
 * them into a bundle and saves that through the four editors. Filling touches memory only, and the
 * bundle is copied after it, so the saved values are the filled ones. Each editor writes for
 * itself, so a failure midway leaves the earlier saves in place.
 */
#include "desktop/settings/zero_config.hpp"

#include <fmt/format.h>

#include "desktop/common/path_text.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/bridge_settings.hpp"
#include "desktop/settings/defaults_save.hpp"
#include "desktop/settings/provider_presets.hpp"
#include "desktop/settings/security_settings.hpp"
#include "desktop/settings/skill_settings.hpp"

namespace desktop::settings {

std::string_view zero_config_label(ZeroConfigPreset preset) {
    switch (preset) {
        case ZeroConfigPreset::SafeLocal: return "Safe local shell";
        case ZeroConfigPreset::BalancedOperator: return "Balanced operator";
        case ZeroConfigPreset::ResearchDesk: return "Research desk";
        case ZeroConfigPreset::RemoteBridge: return "Remote bridge";
    }
    // Reached only for a value outside the enumerators, which gets the label of the most
    // restrictive preset.
    return "Safe local shell";
}

// The drafts are passed by value, yet apply_zero_config_preset reads its own object afterwards.
// This relies on ZeroConfigDrafts referring to the caller's drafts; with plain copies inside, the
// filled values would be lost.
void fill_zero_config_drafts(const DesktopContext& context, ZeroConfigDrafts drafts, ZeroConfigPreset preset) {
    const bool safe = preset == ZeroConfigPreset::SafeLocal;
    // ResearchDesk takes the anthropic route, the other presets openai.
    apply_provider_preset_defaults(drafts.defaults, preset != ZeroConfigPreset::ResearchDesk);
    drafts.skills.skill_commands_enabled = !safe;
    drafts.skills.global_skill_paths = safe ? std::string() : context.global_skills_root;
    drafts.skills.project_skill_paths = safe ? std::string() : context.project_skills_root;
    // SafeLocal gets the safe sandbox, the others the balanced one. This call does not touch
    // allow_dangerous, so its current value goes into the save.
    apply_sandbox_preset(drafts.security, context.cwd, !safe);
    drafts.bridge.bridge_enabled = preset == ZeroConfigPreset::RemoteBridge;
    // The port and label matter only with the bridge on. They are filled just where blank, so
    // typed values survive; the label becomes the last folder name of the working directory.
    if (preset != ZeroConfigPreset::RemoteBridge) return;
    if (desktop::is_blank(drafts.bridge.bridge_port)) drafts.bridge.bridge_port = std::to_string(kDefaultBridgePort);
    if (desktop::is_blank(drafts.bridge.bridge_device_label))
        drafts.bridge.bridge_device_label = path_display_name(context.cwd, context.cwd);
}

SaveOutcome apply_zero_config_preset(const SettingsPaths& paths, const DesktopContext& context, ZeroConfigDrafts drafts,
                                     ZeroConfigPreset preset) {
    fill_zero_config_drafts(context, drafts, preset);
    return save_zero_config_bundle(paths, context.security,
                                   {drafts.defaults, drafts.skills, drafts.security, drafts.bridge}, preset);
}

// There is no rollback: if the security save fails, the defaults and skills are already stored.
// Success is reported only after all four saves, in one line that joins their texts behind the
// preset's label.
SaveOutcome save_zero_config_bundle(const SettingsPaths& paths, const SecurityState& saved,
                                    const ZeroConfigBundle& bundle, ZeroConfigPreset preset) {
    auto defaults = save_desktop_defaults(paths, bundle.defaults);
    if (defaults.is_err()) return defaults;
    auto skills = save_skill_settings(paths, bundle.skills);
    if (skills.is_err()) return skills;
    auto security = save_security_settings(paths, saved, bundle.security);
    if (security.is_err()) return security;
    auto bridge = save_bridge_settings(paths, bundle.bridge);
    if (bridge.is_err()) return bridge;
    return SaveOutcome::ok(fmt::format("{} applied. {} {}. {}. {}.", zero_config_label(preset), defaults.text,
                                       skills.text, security.text, bridge.text));
}

}  // namespace desktop::settings
