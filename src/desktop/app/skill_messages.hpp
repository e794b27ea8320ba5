/*
 * Plain values sent to the skill settings handlers. The toggle and the two path messages only
 * replace a draft, while SaveSkillSettings and ApplySkillPreset start a save.
 */
#pragma once

// Messages: The skill settings of the Skills tab.

#include <string>
#include <string_view>

#include "desktop/app/presets.hpp"

namespace desktop {

struct ToggleSkillCommands {
    static constexpr std::string_view name = "ToggleSkillCommands";
    bool enabled = false;
    bool operator==(const ToggleSkillCommands&) const = default;
};

struct UpdateGlobalSkillPaths {
    static constexpr std::string_view name = "UpdateGlobalSkillPaths";
    std::string text;
    bool operator==(const UpdateGlobalSkillPaths&) const = default;
};

struct UpdateProjectSkillPaths {
    static constexpr std::string_view name = "UpdateProjectSkillPaths";
    std::string text;
    bool operator==(const UpdateProjectSkillPaths&) const = default;
};

// Carries no data: the handler saves whatever the drafts hold when it runs.
struct SaveSkillSettings {
    static constexpr std::string_view name = "SaveSkillSettings";
    bool operator==(const SaveSkillSettings&) const = default;
};

// Fills the drafts and saves them at once, so no SaveSkillSettings has to follow.
struct ApplySkillPreset {
    static constexpr std::string_view name = "ApplySkillPreset";
    SkillCatalogPreset preset{};
    bool operator==(const ApplySkillPreset&) const = default;
};

}  // namespace desktop
