#pragma once

// The agent profile editors: save a profile's adjustments over its base, create a custom
// profile, reset a profile, all in the `agent_profiles` map of the global settings.json.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/model/context.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// The stored profile map of a settings file: `agent_profiles` when it is an object, else
// `agentProfiles` when that is; else {}. Never fails.
nlohmann::json read_agent_profiles_object(const std::filesystem::path& settings_path);

// A typed id as a profile id: ASCII letters lower-cased, digits kept, each run of blanks,
// "-", "/" and "_" one "-", anything else dropped, dashes trimmed from both ends.
std::string slugify_agent_id(std::string_view typed);

struct CreatedProfile {
    std::string id;
    std::string text;
};

SaveOutcome save_agent_profile(const SettingsPaths& paths, std::span<const AgentProfileSummary> profiles,
                               const AgentEditorDrafts& drafts);

std::expected<CreatedProfile, std::string> create_agent_profile(const SettingsPaths& paths,
                                                                std::span<const AgentProfileSummary> profiles,
                                                                const AgentEditorDrafts& drafts);

SaveOutcome reset_agent_profile(const SettingsPaths& paths, std::span<const AgentProfileSummary> profiles,
                                std::string_view profile_id);

// The patch that makes the file's `agent_profiles` equal `updated` (nulls for ids and
// keys that left it), with `agentProfiles` deleted.
nlohmann::json agent_profiles_patch(const nlohmann::json& stored, const nlohmann::json& updated);

}  // namespace desktop::settings
