#pragma once

// Messages: the end of a settings save.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/settings_save.hpp"

namespace desktop {

// The outcome of the save in flight; `created_profile` is the id of a created agent profile.
struct SettingsSaved {
    static constexpr std::string_view name = "SettingsSaved";
    settings::SaveOutcome outcome;
    std::optional<std::string> created_profile;
    bool operator==(const SettingsSaved&) const = default;
};

}  // namespace desktop
