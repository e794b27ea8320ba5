/*
 * Checks how a provider name and an optional preset key become an effective key, an applying
 * preset and a base URL, and how a typed API URL is checked. The URL cases run both resolvers in
 * sequence, so a failure there can come from either step. The tests share no state and can run in
 * any order.
 */
#include "desktop/settings/provider_routes.hpp"

#include <gtest/gtest.h>

namespace desktop::settings {
namespace {

TEST(RuntimeProviderId, ExplicitKeyThenPresetThenCatalogueThenCustom) {
    EXPECT_EQ(preset_key_of(ProviderId("openai"), "  compatible-gateway "), "compatible-gateway");
    EXPECT_EQ(preset_key_of(ProviderId(" OpenAI "), ""), "openai");
    EXPECT_EQ(preset_key_of(ProviderId("claude")), "anthropic");  // an alias known to the catalogue or the presets
    EXPECT_EQ(preset_key_of(ProviderId("groq")), "groq");         // catalogue only
    EXPECT_EQ(preset_key_of(ProviderId("my-llm")), "custom");
    // A name that is blank once trimmed gives an empty key, not "custom", which keeps "no
    // provider" apart from "unknown provider".
    EXPECT_EQ(preset_key_of(ProviderId("  ")), "");
}

TEST(SetupPresetForProvider, AKeyAppliesOnlyToItsRuntimeProvider) {
    ASSERT_NE(setup_preset_for_provider(ProviderId("openai"), "compatible-gateway"), nullptr);
    EXPECT_EQ(setup_preset_for_provider(ProviderId("openai"), "compatible-gateway")->id, "compatible-gateway");
    EXPECT_EQ(setup_preset_for_provider(ProviderId(""), "compatible-gateway")->id, "compatible-gateway");
    // The gateway key yields here: anthropic keeps its own preset, while openai and a blank
    // provider above accept the key.
    EXPECT_EQ(setup_preset_for_provider(ProviderId("anthropic"), "compatible-gateway")->id, "anthropic");
    EXPECT_EQ(setup_preset_for_provider(ProviderId("groq"), ""), nullptr);
}

// The preset may be null, as for groq, and is passed on as it is; the URL then comes from the
// catalogue row.
std::optional<std::string> base_url_of(std::string_view name, std::string_view preset_key) {
    const ProviderId provider(name);
    return provider_api_base_url(provider, setup_preset_for_provider(provider, preset_key));
}

TEST(ProviderApiBaseUrl, PresetFirstThenTheRoutableCatalogueRow) {
    EXPECT_EQ(base_url_of("openai", "openai"), "https://api.openai.com/v1");
    // The blank URL ends the lookup: openai's own route is not used instead.
    EXPECT_EQ(base_url_of("openai", "compatible-gateway"), std::nullopt);  // blank preset URL
    EXPECT_EQ(base_url_of("groq", ""), "https://api.groq.com/openai/v1");
    EXPECT_EQ(base_url_of("openai-codex", ""), std::nullopt);  // adapter-managed
    EXPECT_EQ(base_url_of("my-llm", "custom"), std::nullopt);
}

TEST(ValidateApiUrl, BlankIsNoUrlOtherSchemesAndNonUrlsFail) {
    using Checked = std::expected<std::optional<std::string>, std::string>;
    // Success holding nullopt, so callers must test for an error and for an absent URL separately.
    EXPECT_EQ(validate_api_url("  "), Checked(std::nullopt));
    // Padding is trimmed but the letter case is kept, in the scheme as well.
    EXPECT_EQ(validate_api_url(" HTTPS://Api.Example.com/v1 "), Checked("HTTPS://Api.Example.com/v1"));
    EXPECT_EQ(validate_api_url("ftp://x.example.com"),
              Checked(std::unexpected(std::string("API URL must be a valid http or https URL"))));
    // Text that doesn't parse gets the same message plus ": " and a detail, so just the prefix is
    // compared.
    const auto not_url = validate_api_url("just words");
    ASSERT_FALSE(not_url.has_value());
    EXPECT_TRUE(not_url.error().starts_with("API URL must be a valid http or https URL: ")) << not_url.error();
}

}  // namespace
}  // namespace desktop::settings
