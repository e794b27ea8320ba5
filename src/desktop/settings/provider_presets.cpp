/*
 * Fills the provider, model, key and URL drafts for a built-in route. Both entry points go through
 * one helper for the shared fields and then decide what happens to the base URL.
 */
#include "desktop/settings/provider_presets.hpp"

#include "desktop/common/text.hpp"
#include "setup_registry/setup_preset.hpp"

namespace desktop::settings {

namespace {

void set_route(DefaultsDrafts& drafts, std::string preset_key, std::string provider, std::string model) {
    drafts.provider_preset_draft = std::move(preset_key);
    drafts.provider_draft = std::move(provider);
    drafts.model_draft = std::move(model);
    // A key typed for the previous provider must not be carried over to the new one; a blank draft
    // keeps the stored key.
    drafts.api_key_draft.clear();
    drafts.api_key_masked = true;
}

std::string anthropic_default_model() {
    const auto* preset = setup_registry::find_setup_preset("anthropic");
    // front() needs a non-empty list, so a missing preset and an empty one both take the fixed
    // name.
    if (!preset || preset->default_models.empty()) return "claude-sonnet-4-6";
    return preset->default_models.front();
}

}  // namespace

void apply_runtime_preset(DefaultsDrafts& drafts, ProviderPreset preset) {
    switch (preset) {
        case ProviderPreset::Claude: set_route(drafts, "anthropic", "anthropic", "claude-sonnet-4-5"); break;
        case ProviderPreset::Gpt5: set_route(drafts, "openai", "openai", "gpt-5"); break;
        case ProviderPreset::OpenAiCompatible: {
            const auto typed = desktop::trim(drafts.model_draft);
            // The typed model is copied into the argument before set_route overwrites the draft it
            // came from.
            set_route(drafts, "compatible-gateway", "openai", typed.empty() ? "gpt-4.1" : std::string(typed));
            return;  // keeps the typed gateway URL
        }
        case ProviderPreset::Gemini: set_route(drafts, "google", "google", "gemini-2.5-pro"); break;
    }
    drafts.base_url_draft.clear();
}

// The Anthropic model comes from the setup registry here, while the Claude preset above uses a
// fixed name.
void apply_provider_preset_defaults(DefaultsDrafts& drafts, bool use_openai) {
    if (use_openai)
        set_route(drafts, "openai", "openai", "gpt-5");
    else
        set_route(drafts, "anthropic", "anthropic", anthropic_default_model());
    drafts.base_url_draft.clear();
}

}  // namespace desktop::settings
