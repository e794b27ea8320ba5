// One resolver per question about a provider name, each asked the way its old callers asked
// it: padded, in other cases, by alias, unknown, blank and custom.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "desktop/common/provider_id.hpp"
#include "desktop/settings/provider_routes.hpp"
#include "setup_registry/setup_preset.hpp"

namespace desktop::settings {
namespace {

std::string_view id_of(const setup_registry::SetupPreset* preset) { return preset ? std::string_view(preset->id) : "-"; }

TEST(ProviderResolvers, EachNameQuestionHasOneAnswer) {
    struct Case {
        std::string_view name;
        std::string_view canonical;  // the catalogue id, else the trimmed name
        std::string_view named;      // the preset any of whose names it is, catalogue unused
        std::string_view first_run;  // the first-run preset of its catalogue id
        std::string_view key;        // its preset key with no explicit key
    };
    const Case cases[] = {
        {"openai", "openai", "openai", "openai", "openai"},
        {" OpenAI ", "openai", "openai", "openai", "openai"},
        {"\u3000openai\u3000", "openai", "openai", "openai", "openai"},  // Unicode padding
        {"ANTHROPIC", "anthropic", "anthropic", "anthropic", "anthropic"},
        {" Claude\t", "Claude", "anthropic", "anthropic", "anthropic"},  // a preset alias only
        {"gemini", "google", "google", "google", "google"},               // a catalogue alias
        {"openai_codex", "openai-codex", "-", "-", "openai-codex"},       // "_" read as "-"
        {"openai-codex", "openai-codex", "openai-codex", "-", "openai-codex"},
        {"kimi-for-coding", "kimi-for-coding", "kimi-for-coding", "-", "kimi-for-coding"},
        {"groq", "groq", "-", "-", "groq"},           // catalogued, no preset
        {" My-LLM ", "My-LLM", "-", "-", "custom"},    // custom
        {"moonshot_ai", "moonshot_ai", "-", "-", "custom"},
        {" Compatible-Gateway ", "Compatible-Gateway", "compatible-gateway", "compatible-gateway", "compatible-gateway"},
        {"  ", "", "-", "-", ""},
        {"", "", "-", "-", ""},
    };
    for (const auto& c : cases) {
        const ProviderId provider(c.name);
        EXPECT_EQ(provider.canonical(), c.canonical) << c.name;
        EXPECT_EQ(id_of(setup_registry::find_preset_named(c.name)), c.named) << c.name;
        EXPECT_EQ(id_of(setup_registry::find_setup_preset_for_id(provider.canonical())), c.first_run) << c.name;
        EXPECT_EQ(id_of(setup_registry::find_setup_preset(c.name)), c.first_run) << c.name;
        EXPECT_EQ(preset_key_of(provider), c.key) << c.name;
    }
}

TEST(ProviderResolvers, AnExplicitKeyAndTheApplyingPresetAndUrl) {
    struct Case {
        std::string_view name;
        std::string_view explicit_key;
        std::string_view key;       // preset_key_of
        std::string_view applying;  // setup_preset_for_provider
        std::optional<std::string_view> url;
    };
    const Case cases[] = {
        {"openai", "  ", "openai", "openai", "https://api.openai.com/v1"},
        {"openai", " Compatible-Gateway ", "Compatible-Gateway", "compatible-gateway", std::nullopt},
        {"openai", "custom", "custom", "compatible-gateway", std::nullopt},  // "custom" is the gateway's alias
        {"openai", "anthropic", "anthropic", "openai", "https://api.openai.com/v1"},  // key of another provider
        {"openai", "nope", "nope", "openai", "https://api.openai.com/v1"},
        {"claude", "", "anthropic", "anthropic", "https://api.anthropic.com/v1/messages"},
        {"", "anthropic", "anthropic", "anthropic", "https://api.anthropic.com/v1/messages"},  // blank provider
        {"  ", "custom", "custom", "compatible-gateway", std::nullopt},
        {"", "nope", "nope", "-", std::nullopt},
        {"groq", "", "groq", "-", "https://api.groq.com/openai/v1"},  // the catalogue's route
        {"openai_codex", "", "openai-codex", "-", std::nullopt},      // adapter-managed
        {"kimi-for-coding", "", "kimi-for-coding", "-", "https://api.kimi.com/coding/v1/messages"},
        {" My-LLM ", "custom", "custom", "-", std::nullopt},
        {" Compatible-Gateway ", "anthropic", "anthropic", "compatible-gateway", std::nullopt},
    };
    for (const auto& c : cases) {
        const ProviderId provider(c.name);
        const std::string label = std::string(c.name) + " / " + std::string(c.explicit_key);
        EXPECT_EQ(preset_key_of(provider, c.explicit_key), c.key) << label;
        const auto* applying = setup_preset_for_provider(provider, c.explicit_key);
        EXPECT_EQ(id_of(applying), c.applying) << label;
        const auto url = provider_api_base_url(provider, applying);
        EXPECT_EQ(url ? std::optional<std::string_view>(*url) : std::nullopt, c.url) << label;
    }
}

}  // namespace
}  // namespace desktop::settings
