#pragma once

// One-value editors: each stores one desktop preference in the global settings.json
// under its camelCase key and its snake_case twin.

#include <string_view>

#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/save_outcome.hpp"
#include "desktop/settings/settings_paths.hpp"

namespace desktop::settings {

// The trimmed profile id, "main" when blank, as `starterAgent` / `starter_agent`.
SaveOutcome save_default_profile(const SettingsPaths& paths, std::string_view profile_id);

// "zh" for any Chinese language text, else "en", as `desktopLanguage` / `desktop_language`.
SaveOutcome save_desktop_language(const SettingsPaths& paths, std::string_view language);

// "light" when the text reads as the light theme, else "dark", as `desktopTheme` / `desktop_theme`.
SaveOutcome save_desktop_theme(const SettingsPaths& paths, std::string_view theme);

}  // namespace desktop::settings
