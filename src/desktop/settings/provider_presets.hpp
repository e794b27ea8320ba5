#pragma once

// Draft fillers of the provider route presets: the four runtime presets of the Settings
// tab and the provider part of the zero-config presets.

#include "desktop/settings/drafts.hpp"
#include "desktop/settings/presets.hpp"

namespace desktop::settings {

// Sets the preset key, provider and model of a runtime preset, empties the key draft and
// masks it. The base URL draft is emptied too, except for OpenAiCompatible: that preset
// needs the gateway URL the user typed, so it is kept.
void apply_runtime_preset(DefaultsDrafts& drafts, ProviderPreset preset);

// The zero-config route: openai with gpt-5, or anthropic with the first default model of
// its setup preset ("claude-sonnet-4-6" without one); base URL and key drafts emptied.
void apply_provider_preset_defaults(DefaultsDrafts& drafts, bool use_openai);

}  // namespace desktop::settings
