#pragma once

// One settings save as data: what to write (a copy of the drafts and of the saved state the
// editor compares with) and where. Update returns it as a task; the task runs the editor on a
// worker and hands back one SettingsSaved.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/model/channel_binding.hpp"
#include "desktop/model/context.hpp"
#include "desktop/model/security_state.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"
#include "desktop/app/presets.hpp"

namespace desktop {

// The desktop defaults (also after a runtime preset).
struct DefaultsWrite {
    settings::DefaultsDrafts drafts;
    bool operator==(const DefaultsWrite&) const = default;
};

// The four groups a zero-config preset filled, saved in turn.
struct ZeroConfigWrite {
    settings::DefaultsDrafts defaults;
    settings::SkillDrafts skills;
    settings::SecurityDrafts security;
    settings::BridgeDrafts bridge;
    SecurityState saved_security;
    ZeroConfigPreset preset = ZeroConfigPreset::SafeLocal;
    bool operator==(const ZeroConfigWrite&) const = default;
};

struct StarterAgentWrite {
    std::string profile_id;
    bool operator==(const StarterAgentWrite&) const = default;
};

struct LanguageWrite {
    std::string language;
    bool operator==(const LanguageWrite&) const = default;
};

struct ThemeWrite {
    std::string theme;
    bool operator==(const ThemeWrite&) const = default;
};

struct SkillsWrite {
    settings::SkillDrafts drafts;
    bool operator==(const SkillsWrite&) const = default;
};

struct BridgeWrite {
    settings::BridgeDrafts drafts;
    bool operator==(const BridgeWrite&) const = default;
};

struct SecurityWrite {
    SecurityState saved;
    settings::SecurityDrafts drafts;
    bool operator==(const SecurityWrite&) const = default;
};

struct GatewayTokenWrite {
    SecurityState saved;
    settings::SecurityDrafts drafts;
    bool operator==(const GatewayTokenWrite&) const = default;
};

struct AgentProfileWrite {
    std::vector<AgentProfileSummary> profiles;
    settings::AgentEditorDrafts drafts;
    bool operator==(const AgentProfileWrite&) const = default;
};

struct AgentProfileCreate {
    std::vector<AgentProfileSummary> profiles;
    settings::AgentEditorDrafts drafts;
    bool operator==(const AgentProfileCreate&) const = default;
};

struct AgentProfileReset {
    std::vector<AgentProfileSummary> profiles;
    std::string profile_id;
    bool operator==(const AgentProfileReset&) const = default;
};

struct ChannelBindingWrite {
    std::vector<ChannelBindingSummary> bindings;
    settings::ChannelEditorDrafts drafts;
    bool operator==(const ChannelBindingWrite&) const = default;
};

using SettingsWrite =
    std::variant<DefaultsWrite, ZeroConfigWrite, StarterAgentWrite, LanguageWrite, ThemeWrite, SkillsWrite,
                 BridgeWrite, SecurityWrite, GatewayTokenWrite, AgentProfileWrite, AgentProfileCreate,
                 AgentProfileReset, ChannelBindingWrite>;

// Runs one editor of settings.json, models.json and auth.json. `deselect` is the session
// that a successful save of the defaults drops when it is still selected (its route is not
// the new one).
struct SaveSettingsTask {
    settings::SettingsPaths paths;
    SettingsWrite write;
    std::optional<std::string> deselect;
    bool operator==(const SaveSettingsTask&) const = default;
};

// The editor's outcome and, for a created agent profile, its id.
struct SettingsWriteResult {
    settings::SaveOutcome outcome;
    std::optional<std::string> created_profile;
};

// Performs the write on the calling thread: blocks on files and on auth.json's lock.
SettingsWriteResult perform(const settings::SettingsPaths& paths, const SettingsWrite& write);

}  // namespace desktop

namespace desktop::settings {
void write_debug(std::string& out, const SaveOutcome& value);
}  // namespace desktop::settings
