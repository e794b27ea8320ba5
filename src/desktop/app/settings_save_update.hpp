#pragma once

// The one settings save in flight: starting it and taking its outcome.

#include <optional>
#include <string>

#include "desktop/app/update_result.hpp"

namespace desktop {

// Whether a save runs; if so the status line says so and the caller starts nothing.
bool save_in_flight(DesktopApp& app);

// Starts `write` as the save in flight (where the state says the settings live); while
// another runs, only the status line of `save_in_flight`.
UpdateResult start_save(DesktopApp& app, SettingsWrite write, std::optional<std::string> deselect = std::nullopt);

// The end of the save in flight: what its success changes, then the outcome shown and,
// after a success, a reload.
UpdateResult handle(DesktopApp& app, SettingsSaved message);

}  // namespace desktop
