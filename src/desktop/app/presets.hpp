#pragma once

#include "desktop/settings/presets.hpp"

// The preset choices some messages carry are the editors' own.

namespace desktop {

using settings::LocalBridgeQuickAction;
using settings::ProviderPreset;
using settings::SecurityPreset;
using settings::SkillCatalogPreset;
using settings::ZeroConfigPreset;

}  // namespace desktop
