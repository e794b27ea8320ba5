/*
 * Tests saving the desktop defaults, which span three files. A save validates the drafts, writes
 * settings.json, then models.json, then the API key in the auth file if one was typed, and finally
 * reads the values back to verify them. Success returns a summary of provider, model and route.
 * The order shows in the failure tests: an error at one file leaves the later ones untouched,
 * while settings.json may already be written. Verification is also called directly, after damaging
 * the files by hand.
 */
#include "desktop/settings/defaults_save.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "desktop/common/env_lookup.hpp"
#include "desktop/common/settings_readers.hpp"
#include "settings_fixture.hpp"

namespace desktop::settings {
namespace {

class DefaultsSave : public settings_test::SettingsFixture {
protected:
    // The three locale variables are fixed for the length of each test, because a blank language
    // draft falls back to them. Only LANG is Chinese, so the fallback gives zh on any machine.
    test_support::ScopedEnv lc_all{"LC_ALL", "C"};
    test_support::ScopedEnv lc_messages{"LC_MESSAGES", std::nullopt};
    test_support::ScopedEnv lang{"LANG", "zh_CN.UTF-8"};

    // The padding and the mixed case are deliberate: saving has to trim the values and still find
    // the lower-case openai entries. Language and preset stay blank, so they have to be derived.
    static DefaultsDrafts gateway_drafts() {
        DefaultsDrafts d;
        d.provider_draft = "OpenAI";
        d.model_draft = " gpt-5 ";
        d.base_url_draft = "  https://gw.example.com/v1 ";
        d.api_key_draft = " sk-new ";
        d.theme_draft = "night";
        d.check_for_updates = false;
        return d;
    }

    // Reads the key back through the real auth store instead of the raw JSON. The result is empty
    // both when the provider has no credential and when its credential is of another kind, such as
    // OAuth.
    std::optional<std::string> stored_key(std::string_view provider) const {
        auto store = config::AuthStorage::load(paths.auth_json());
        EXPECT_TRUE(store.has_value());
        // EXPECT_TRUE does not end the function, so a failed load still gets here and must not be
        // dereferenced.
        const auto* credential = store ? store->get(provider) : nullptr;
        if (!credential) return std::nullopt;
        const auto* key = std::get_if<config::AuthCredential::ApiKey>(&credential->value);
        return key ? std::optional(key->key) : std::nullopt;
    }

    // Changes single values in the saved settings and leaves the rest as the save wrote them. The
    // file must exist and hold valid JSON.
    void edit_settings(const std::function<void(nlohmann::json&)>& edit) const {
        auto doc = json_of(global_file());
        edit(doc);
        seed(global_file(), doc.dump(2));
    }
};

TEST_F(DefaultsSave, WritesTheThreeFilesExactlyAndReportsTheRoute) {
    // The unknown keys extra and theme must survive, while chosenModel must be overwritten. The
    // key theme is not the desktop theme, which is stored under its own names.
    seed(global_file(), R"({"onboarding": {"extra": 1, "chosenModel": "old"}, "theme": "kept"})");
    seed(paths.models_json(), R"({"other": true, "providers": {"openai": {"models": ["x"]}}})");
    // OpenAI has an OAuth credential here, which the typed API key must replace without touching
    // the entry for anthropic.
    seed(paths.auth_json(), R"({"openai": {"type": "o_auth", "access_token": "a", "refresh_token": "r", "expires": 1},
                                "anthropic": {"type": "api_key", "key": "sk-ant"}})");

    const auto outcome = save_desktop_defaults(paths, gateway_drafts());

    ASSERT_TRUE(outcome.is_ok()) << outcome.text;
    EXPECT_EQ(outcome.text,
              "Desktop defaults saved for OpenAI / gpt-5. Route: https://gw.example.com/v1. API key updated.");
    // The provider keeps its typed spelling OpenAI, while the preset is derived as openai. The
    // theme draft night is stored as dark. The blank language draft is resolved to zh for the
    // desktop language, but chosenLanguage keeps the empty draft itself, so the file still shows
    // that nothing was chosen.
    EXPECT_EQ(text_of(global_file()), R"({
  "checkForUpdates": false,
  "check_for_updates": false,
  "defaultApiBaseURL": "https://gw.example.com/v1",
  "defaultApiProtocol": "openai-responses",
  "defaultModel": "gpt-5",
  "defaultProvider": "OpenAI",
  "defaultProviderName": "OpenAI",
  "default_model": "gpt-5",
  "default_provider": "OpenAI",
  "desktopLanguage": "zh",
  "desktopTheme": "dark",
  "desktop_language": "zh",
  "desktop_theme": "dark",
  "onboarding": {
    "chosenAgentProfile": "main",
    "chosenApiBaseURL": "https://gw.example.com/v1",
    "chosenApiProtocol": "openai-responses",
    "chosenLanguage": "",
    "chosenModel": "gpt-5",
    "chosenProvider": "OpenAI",
    "chosenProviderPreset": "openai",
    "chosenTheme": "dark",
    "completed": true,
    "extra": 1,
    "version": 2
  },
  "providerPreset": "openai",
  "starterAgent": "main",
  "starter_agent": "main",
  "theme": "kept"
}
)");
    // The provider is keyed in lower case here, so the URL joins the existing openai entry beside
    // its models instead of starting a second entry named OpenAI.
    EXPECT_EQ(text_of(paths.models_json()), R"({
  "other": true,
  "providers": {
    "openai": {
      "baseUrl": "https://gw.example.com/v1",
      "models": [
        "x"
      ]
    }
  }
}
)");
    EXPECT_EQ(stored_key("openai"), "sk-new");  // the OAuth credential is replaced
    EXPECT_EQ(stored_key("anthropic"), "sk-ant");
}

TEST_F(DefaultsSave, ABlankProviderRemovesItsKeysAndLeavesModelsAndAuthAlone) {
    // Provider keys are seeded at the top level and under onboarding, as a blank provider has to
    // clear both places.
    seed(global_file(), R"({"defaultProvider": "openai", "default_provider": "openai", "defaultProviderName": "openai",
                           "defaultApiProtocol": "x", "defaultApiBaseURL": "https://old",
                           "onboarding": {"chosenProvider": "openai", "chosenApiProtocol": "x"}})");
    DefaultsDrafts drafts;
    drafts.model_draft = "m";
    drafts.language_draft = "en";
    // A key without a provider has nowhere to go: no auth file is created and the summary does not
    // mention it.
    drafts.api_key_draft = "sk-ignored";

    const auto outcome = save_desktop_defaults(paths, drafts);

    ASSERT_TRUE(outcome.is_ok()) << outcome.text;
    EXPECT_EQ(outcome.text, "Desktop defaults saved for provider unset / m. Route: provider default.");
    const auto saved = json_of(global_file());
    // The preset was not seeded, so its presence in the list checks that the save does not add one
    // for a blank provider.
    for (const char* gone : {"defaultProvider", "default_provider", "defaultProviderName", "defaultApiProtocol",
                             "defaultApiBaseURL", "providerPreset"})
        EXPECT_FALSE(saved.contains(gone)) << gone;
    EXPECT_FALSE(saved["onboarding"].contains("chosenProvider"));
    EXPECT_FALSE(saved["onboarding"].contains("chosenApiProtocol"));
    EXPECT_EQ(saved["onboarding"]["chosenLanguage"], "en");
    EXPECT_FALSE(std::filesystem::exists(paths.models_json()));
    EXPECT_FALSE(std::filesystem::exists(paths.auth_json()));
}

TEST_F(DefaultsSave, ABlankProviderWithACustomUrlFailsAtTheModelsCheck) {
    DefaultsDrafts drafts;
    // With no provider there is no entry in models.json that could hold this URL. The final check
    // reads back nothing and turns the save into an error.
    drafts.base_url_draft = "https://gw.example.com";
    const auto outcome = save_desktop_defaults(paths, drafts);
    EXPECT_EQ(outcome, SaveOutcome::err("Desktop defaults verification failed: models.json kept None instead of "
                                        "https://gw.example.com"));
}

TEST_F(DefaultsSave, AnUnknownProviderIsCustomWithTheCompletionsProtocolAndNoRoute) {
    // A leftover URL from an earlier provider. The custom preset supplies none of its own, so with
    // a blank draft the key must go, or my-llm would be routed to the old address.
    seed(global_file(), R"({"defaultApiBaseURL": "https://old"})");
    DefaultsDrafts drafts;
    drafts.provider_draft = "my-llm";
    drafts.model_draft = "m1";
    const auto outcome = save_desktop_defaults(paths, drafts);
    ASSERT_TRUE(outcome.is_ok()) << outcome.text;
    EXPECT_EQ(outcome.text, "Desktop defaults saved for my-llm / m1. Route: provider default.");
    const auto saved = json_of(global_file());
    EXPECT_EQ(saved["providerPreset"], "custom");
    EXPECT_EQ(saved["defaultApiProtocol"], "openai-completions");
    EXPECT_FALSE(saved.contains("defaultApiBaseURL"));
    EXPECT_EQ(text_of(paths.models_json()), "{}\n");  // rewritten even when nothing changed
}

TEST_F(DefaultsSave, ClearingTheUrlRemovesOnlyBaseUrlFromTheProvidersEntry) {
    // The entry holds more than the URL and has a neighbour with a URL of its own; neither the
    // headers nor the neighbour may be lost.
    seed(paths.models_json(), R"({"providers": {"openai": {"baseUrl": "https://old", "headers": {"a": "b"}},
                                                "anthropic": {"baseUrl": "https://keep"}}})");
    DefaultsDrafts drafts;
    drafts.provider_draft = "openai";
    drafts.model_draft = "gpt-5";
    ASSERT_TRUE(save_desktop_defaults(paths, drafts).is_ok());
    EXPECT_EQ(json_of(paths.models_json()), nlohmann::json::parse(R"({"providers": {"openai": {"headers": {"a": "b"}},
                                                      "anthropic": {"baseUrl": "https://keep"}}})"));
    // Settings record the preset's standard URL even though the draft is blank, while models.json
    // holds only a URL that was typed.
    EXPECT_EQ(json_of(global_file())["defaultApiBaseURL"], "https://api.openai.com/v1");
}

TEST_F(DefaultsSave, TheCompatibleGatewayPresetNeedsAUrlAndThenWritesItForOpenai) {
    DefaultsDrafts drafts;
    drafts.provider_draft = "openai";
    // The explicit preset wins over the one that the provider name openai would give. It has no
    // standard URL, so a blank one is refused before any file is written.
    drafts.provider_preset_draft = "compatible-gateway";
    drafts.model_draft = "gpt-4.1";
    EXPECT_EQ(save_desktop_defaults(paths, drafts), SaveOutcome::err("Gateway URL is required for this preset."));
    EXPECT_FALSE(std::filesystem::exists(global_file()));

    drafts.base_url_draft = "http://10.0.0.5:3000/v1";
    ASSERT_TRUE(save_desktop_defaults(paths, drafts).is_ok());
    // The preset is no provider of its own: its URL is stored under openai.
    EXPECT_EQ(json_of(paths.models_json())["providers"]["openai"]["baseUrl"], "http://10.0.0.5:3000/v1");
    EXPECT_EQ(json_of(global_file())["providerPreset"], "compatible-gateway");
}

TEST_F(DefaultsSave, UrlValidationTextsAndNothingWritten) {
    DefaultsDrafts drafts;
    drafts.provider_draft = "openai";
    // This parses as a URL but has the wrong scheme, so the message stands alone. Text that does
    // not parse gets the same message followed by the reason.
    drafts.base_url_draft = "ftp://files.example.com";
    EXPECT_EQ(save_desktop_defaults(paths, drafts), SaveOutcome::err("API URL must be a valid http or https URL"));
    drafts.base_url_draft = "no url here";
    const auto outcome = save_desktop_defaults(paths, drafts);
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with("API URL must be a valid http or https URL: ")) << outcome.text;
    // The prefix alone would also pass the check above; the longer text proves that a reason
    // follows it.
    EXPECT_GT(outcome.text.size(), std::string_view("API URL must be a valid http or https URL: ").size());
    EXPECT_FALSE(std::filesystem::exists(global_file()));
}

TEST_F(DefaultsSave, ASettingsFileThatIsNoObjectStopsBeforeModelsJson) {
    // Valid JSON, but an array has no keys to merge into. The save stops here, so models.json must
    // not appear.
    seed(global_file(), "[]");
    const auto outcome = save_desktop_defaults(paths, gateway_drafts());
    EXPECT_EQ(outcome, SaveOutcome::err(fmt::format("Failed to save desktop defaults: Configuration error: Settings "
                                                    "file is not a JSON object: {}",
                                                    global_file().string())));
    EXPECT_FALSE(std::filesystem::exists(paths.models_json()));
}

TEST_F(DefaultsSave, BrokenModelsJsonStopsAfterSettingsWithTheReadersText) {
    seed(paths.models_json(), "{not json");
    const auto outcome = save_desktop_defaults(paths, gateway_drafts());
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(outcome.text.starts_with(fmt::format("parse {}: ", paths.models_json().string()))) << outcome.text;
    // Settings were written before models.json was read, so the new provider is already stored
    // although the save reports an error. The broken file keeps its text and the auth file is not
    // reached.
    EXPECT_EQ(json_of(global_file())["defaultProvider"], "OpenAI");
    EXPECT_EQ(text_of(paths.models_json()), "{not json");
    EXPECT_FALSE(std::filesystem::exists(paths.auth_json()));
}

TEST_F(DefaultsSave, AnUnparsableAuthFileIsRefusedNotReplacedByOneKey) {
    // The text breaks off after one complete entry. Starting from an empty store instead would
    // replace it and lose the old key.
    seed(paths.auth_json(), "{\"openai\": {\"type\": \"api_key\", \"key\": \"sk-old\"},");
    const auto outcome = save_desktop_defaults(paths, gateway_drafts());
    ASSERT_TRUE(outcome.is_err());
    EXPECT_TRUE(
        outcome.text.starts_with("Failed to load desktop auth store: Authentication error: auth.json could "
                                 "not be parsed"))
        << outcome.text;
    EXPECT_EQ(text_of(paths.auth_json()), "{\"openai\": {\"type\": \"api_key\", \"key\": \"sk-old\"},");
}

TEST_F(DefaultsSave, ABlankKeyNeverOpensAuthJson) {
    auto drafts = gateway_drafts();
    drafts.api_key_draft = "   ";
    // A key of spaces counts as none. Unreadable content makes this a real test, since opening the
    // file would turn the save into an error.
    seed(paths.auth_json(), "garbage that would fail a load");
    const auto outcome = save_desktop_defaults(paths, drafts);
    ASSERT_TRUE(outcome.is_ok()) << outcome.text;
    EXPECT_FALSE(outcome.text.ends_with("API key updated.")) << outcome.text;
    EXPECT_FALSE(std::filesystem::exists(paths.auth_json().string() + ".corrupt"));
}

TEST_F(DefaultsSave, ThemeAndLanguageDraftsMapToTheirStoredValues) {
    struct Row {
        std::string_view theme;
        std::string_view stored_theme;
        std::string_view language;
        std::string_view stored_language;
    };
    // Black and system are stored as dark, white and day as light. A language draft passes through
    // as typed, even fr, and the empty one becomes zh because of the LANG value set in the
    // fixture.
    for (const auto& row : {Row{"black", "dark", "zh", "zh"}, Row{"white", "light", "en", "en"},
                            Row{"day", "light", "", "zh"}, Row{"system", "dark", "fr", "fr"}}) {
        DefaultsDrafts drafts;
        drafts.theme_draft = row.theme;
        drafts.language_draft = row.language;
        ASSERT_TRUE(save_desktop_defaults(paths, drafts).is_ok()) << row.theme;
        const auto saved = json_of(global_file());
        EXPECT_EQ(saved["desktopTheme"], row.stored_theme);
        EXPECT_EQ(saved["desktopLanguage"], row.stored_language);
        // Onboarding keeps the draft as typed, so in the third row it is empty while the desktop
        // language is zh.
        EXPECT_EQ(saved["onboarding"]["chosenLanguage"], row.language);
    }
}

TEST(DetectUiLanguage, TheFirstChineseVariableWinsAndOthersDoNotStopTheSearch) {
    // Neither C nor en_US is Chinese, so the search goes on to LANG, where the language code is
    // matched without regard to case.
    test_support::ScopedEnv all{"LC_ALL", "C"};
    test_support::ScopedEnv messages{"LC_MESSAGES", "en_US.UTF-8"};
    test_support::ScopedEnv lang{"LANG", "ZH_tw.UTF-8"};
    EXPECT_EQ(detect_ui_language(process_env_lookup()), "zh");
    // Sets LANG a second time in the same scope. Locals are destroyed in reverse order, so this
    // one is undone before the one above it.
    test_support::ScopedEnv english{"LANG", "de_DE"};
    EXPECT_EQ(detect_ui_language(process_env_lookup()), "en");
}

// Each step breaks one more value the save wrote, starting from the last check; the
// verification must then name exactly the earliest broken check.
TEST_F(DefaultsSave, VerificationReportsTheEarliestOfItsElevenChecks) {
    auto drafts = gateway_drafts();
    // A fixed language keeps the expected values independent of the locale fallback.
    drafts.language_draft = "en";
    ASSERT_TRUE(save_desktop_defaults(paths, drafts).is_ok());
    // Planned from the same drafts as the save, so before any tampering the plan and the files
    // agree. A refused plan would throw here and fail the test.
    const auto plan = plan_desktop_defaults(drafts).value();
    // Returns the edit as a function to run later. Key and value are captured by copy because set
    // has returned long before the loop calls it.
    const auto set = [&](const char* key, nlohmann::json value) {
        return [this, key, value] { edit_settings([&](nlohmann::json& d) { d[key] = value; }); };
    };
    struct Step {
        std::function<void()> tamper;
        std::string expected;
    };
    const std::string failed = "Desktop defaults verification failed: ";
    const std::vector<Step> checks = {
        {[&] { seed(global_file(), "{broken"); }, fmt::format("parse {}: ", global_file().string())},
        {set("defaultModel", "gpt-4"), failed + "settings.json still has OpenAI/gpt-4"},
        {set("desktopLanguage", "fr"), failed + "desktop language stayed fr"},
        {set("desktopTheme", "light"), failed + "desktop theme stayed light"},
        {set("checkForUpdates", true), failed + "update-check flag did not persist"},
        {set("defaultProviderName", 7), failed + "legacy provider name stayed "},
        {set("providerPreset", "anthropic"), failed + "providerPreset stayed anthropic"},
        {set("defaultApiBaseURL", "https://x\"y"),
         failed + "defaultApiBaseURL stayed Some(\"https://x\\\"y\") instead of https://gw.example.com/v1"},
        {[&] { seed(paths.models_json(), R"({"providers": {"openai": {"baseUrl": " https://other "}}})"); },
         failed + "models.json kept Some(\"https://other\") instead of https://gw.example.com/v1"},
        {[&] { seed(paths.auth_json(), R"({"openai": {"type": "api_key", "key": "sk-else"}})"); },
         failed + "auth.json still has a different key for openai"},
    };
    // Goes from the last row to the first without repairing anything. The first pass breaks just
    // the auth key; by the end all values are wrong and the earliest must still win. Reverse order
    // is also needed because the first row makes settings.json unparsable, after which the edits
    // by set could not read it.
    for (auto step = checks.rbegin(); step != checks.rend(); ++step) {
        step->tamper();
        const auto failure = verify_desktop_defaults(paths, global_file(), plan);
        ASSERT_TRUE(failure.has_value()) << step->expected;
        // Compared as a prefix because some texts go on with details, such as the parser's own
        // message.
        EXPECT_TRUE(failure->starts_with(step->expected)) << *failure << "\nexpected: " << step->expected;
    }
}

TEST_F(DefaultsSave, VerificationTextsWithoutABaseUrl) {
    DefaultsDrafts drafts;
    drafts.provider_draft = "my-llm";
    drafts.model_draft = "m";
    ASSERT_TRUE(save_desktop_defaults(paths, drafts).is_ok());
    const auto plan = plan_desktop_defaults(drafts).value();
    // The plan has no URL for this provider, so one found in models.json is reported as left over
    // instead of as a wrong value.
    seed(paths.models_json(), R"({"providers": {"my-llm": {"baseUrl": "https://stray"}}})");
    EXPECT_EQ(verify_desktop_defaults(paths, global_file(), plan),
              "Desktop defaults verification failed: models.json still has baseUrl https://stray");
    // The stray entry in models.json is still there, yet the settings value is now reported, as
    // settings are checked first.
    edit_settings([](nlohmann::json& d) { d["defaultApiBaseURL"] = "https://left"; });
    EXPECT_EQ(verify_desktop_defaults(paths, global_file(), plan),
              "Desktop defaults verification failed: defaultApiBaseURL still has https://left");
}

TEST(RouteSummaryText, NamesUnsetPartsAndTheKey) {
    // A provider of spaces counts as unset just like an empty model, and a missing route is
    // described as the provider default.
    EXPECT_EQ(route_summary_text(" ", "", std::nullopt, false),
              "Desktop defaults saved for provider unset / model unset. Route: provider default.");
    EXPECT_EQ(route_summary_text("openai", "gpt-5", "https://api.openai.com/v1", true),
              "Desktop defaults saved for openai / gpt-5. Route: https://api.openai.com/v1. API key updated.");
}

}  // namespace
}  // namespace desktop::settings
