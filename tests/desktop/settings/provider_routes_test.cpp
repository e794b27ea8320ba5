#include "desktop/settings/provider_routes.hpp"

#include <gtest/gtest.h>

namespace desktop::settings {
namespace {

TEST(RuntimeProviderId, ExplicitKeyThenPresetThenCatalogueThenCustom) {
    EXPECT_EQ(runtime_provider_id("openai", "  compatible-gateway "), "compatible-gateway");
    EXPECT_EQ(runtime_provider_id(" OpenAI ", ""), "openai");
    EXPECT_EQ(runtime_provider_id("claude"), "anthropic");  // an alias known to the catalogue or the presets
    EXPECT_EQ(runtime_provider_id("groq"), "groq");         // catalogue only
    EXPECT_EQ(runtime_provider_id("my-llm"), "custom");
    EXPECT_EQ(runtime_provider_id("  "), "");
}

TEST(SetupPresetForProvider, AKeyAppliesOnlyToItsRuntimeProvider) {
    ASSERT_NE(setup_preset_for_provider("openai", "compatible-gateway"), nullptr);
    EXPECT_EQ(setup_preset_for_provider("openai", "compatible-gateway")->id, "compatible-gateway");
    EXPECT_EQ(setup_preset_for_provider("", "compatible-gateway")->id, "compatible-gateway");
    EXPECT_EQ(setup_preset_for_provider("anthropic", "compatible-gateway")->id, "anthropic");
    EXPECT_EQ(setup_preset_for_provider("groq", ""), nullptr);
}

TEST(ProviderApiBaseUrl, PresetFirstThenTheRoutableCatalogueRow) {
    EXPECT_EQ(provider_api_base_url("openai", "openai"), "https://api.openai.com/v1");
    EXPECT_EQ(provider_api_base_url("openai", "compatible-gateway"), std::nullopt);  // blank preset URL
    EXPECT_EQ(provider_api_base_url("groq", ""), "https://api.groq.com/openai/v1");
    EXPECT_EQ(provider_api_base_url("openai-codex", ""), std::nullopt);  // adapter-managed
    EXPECT_EQ(provider_api_base_url("my-llm", "custom"), std::nullopt);
}

TEST(ValidateApiUrl, BlankIsNoUrlOtherSchemesAndNonUrlsFail) {
    using Checked = std::expected<std::optional<std::string>, std::string>;
    EXPECT_EQ(validate_api_url("  "), Checked(std::nullopt));
    EXPECT_EQ(validate_api_url(" HTTPS://Api.Example.com/v1 "), Checked("HTTPS://Api.Example.com/v1"));
    EXPECT_EQ(validate_api_url("ftp://x.example.com"),
              Checked(std::unexpected(std::string("API URL must be a valid http or https URL"))));
    const auto not_url = validate_api_url("just words");
    ASSERT_FALSE(not_url.has_value());
    EXPECT_TRUE(not_url.error().starts_with("API URL must be a valid http or https URL: ")) << not_url.error();
}

}  // namespace
}  // namespace desktop::settings
