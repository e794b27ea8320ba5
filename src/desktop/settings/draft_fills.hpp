#pragma once

// What the editors' presets and quick actions do to the drafts, before anything is saved.
// Pure functions of their arguments: they read no file and write none, so update may call
// them on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/context.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"

namespace desktop::settings {

inline constexpr std::uint16_t kDefaultBridgePort = 43115;

// The drafts of the three security presets; `workspace` is the context's working
// directory (the scoped directory of Safe and Balanced).
void apply_security_preset(SecurityDrafts& drafts, SecurityPreset preset, std::string_view workspace);

// The drafts of the zero-config presets' sandbox: Balanced or Safe.
void apply_sandbox_preset(SecurityDrafts& drafts, std::string_view workspace, bool balanced);

// The gateway preset choice: Custom only opens the advanced editor (nothing to save);
// any other preset empties the custom URL. Returns whether the caller saves next.
bool apply_gateway_preset(SecurityDrafts& drafts, GatewayPreset preset);

// Opens or closes the advanced gateway editor: opening selects Custom; closing while
// Custom has no URL falls back to LocalOnly.
void toggle_gateway_advanced(SecurityDrafts& drafts);

// Fills the drafts for a catalogue preset from the context's two skill roots.
void apply_skill_catalog_preset(SkillDrafts& drafts, SkillCatalogPreset preset, std::string_view global_skills_root,
                                std::string_view project_skills_root);

// The port of a port text: blank gives 43115; otherwise an optional "+" and decimal
// digits up to 65535. None for anything else.
std::optional<std::uint16_t> parse_bridge_port(std::string_view text);

// Sets the bridge switch; EnableLoopback also fills a blank port with 43115.
void fill_bridge_quick_action(BridgeDrafts& drafts, LocalBridgeQuickAction action);

// The value each one-value editor stores for a text.
std::string starter_agent_value(std::string_view profile_id);
std::string_view language_value(std::string_view language);
std::string_view theme_value(std::string_view theme);

// "Safe local shell", "Balanced operator", "Research desk", "Remote bridge".
std::string_view zero_config_label(ZeroConfigPreset preset);

// The draft groups a zero-config preset fills; they stay changed whatever the outcome.
struct ZeroConfigDrafts {
    DefaultsDrafts& defaults;
    SkillDrafts& skills;
    SecurityDrafts& security;
    BridgeDrafts& bridge;
};

// Fills the drafts for `preset` from the context's workspace and skill roots.
void fill_zero_config_drafts(const DesktopContext& context, ZeroConfigDrafts drafts, ZeroConfigPreset preset);

}  // namespace desktop::settings
