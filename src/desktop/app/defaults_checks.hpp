#pragma once

#include <string>

#include "desktop/app/app_state.hpp"
#include "desktop/common/provider_id.hpp"
#include "setup_registry/setup_preset.hpp"

// The desktop defaults being edited in Settings. They read the state, so they live with it
// rather than with the editors.

namespace desktop::settings {

// The route being edited: each draft where it is not blank, else the saved default. Made
// once from the state and passed to what needs it.
struct EditedRoute {
    ProviderId provider;     // the provider draft, else the saved provider
    std::string preset_key;  // preset_key_of(provider, the preset draft, else the saved preset)
    const setup_registry::SetupPreset* preset = nullptr;  // setup_preset_for_provider(provider, preset_key)
    std::string model;       // the model draft, else the saved model; trimmed
    // The base URL the defaults would use: the typed URL; else the saved one while the edited
    // provider is the saved one (ignoring ASCII case) and both resolve to the same preset key;
    // else empty.
    std::string api_url;
    // The provider and preset drafts alone resolve to another preset key than the saved
    // defaults.
    bool preset_key_changed = false;
};

EditedRoute edited_route(const DesktopApp& app);

// Whether the defaults editor holds edits that are not saved.
bool defaults_draft_dirty(const DesktopApp& app, const EditedRoute& route);

}  // namespace desktop::settings
