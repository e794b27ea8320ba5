/*
 * Checks the setup presets from three sides: lookup by name or id, the built-in list with its JSON
 * text, and the reader that turns such text into presets. The list tests pin order and selected
 * fields and compare the routes with the provider catalogue. The reader tests feed small
 * hand-written documents to `SetupPreset::parse_list` and compare the values or the exact error
 * message.
 */
#include <gtest/gtest.h>

#include <thread>

#include "config/provider_catalog.hpp"
#include "setup_registry/setup_preset.hpp"

using namespace setup_registry;

namespace {

std::string found(std::string_view name) {
    const auto* preset = setup_registry::find_setup_preset(name);
    return preset ? preset->id : std::string("<none>");
}

TEST(SetupPresets, FindByProviderName) {
    struct Case {
        std::string_view name;
        std::string expected;
    };
    // Letter case and surrounding blanks do not matter, and several names may lead to one preset.
    // `google-gemini-cli` is a preset id, yet this lookup must not find it.
    const Case cases[] = {
        {"claude", "anthropic"},
        {"Claude", "anthropic"},
        {"  claude\t", "anthropic"},
        {"kimi", "moonshotai"},
        {"kimi-code", "<none>"},
        {"gemini", "google"},
        {"codex", "<none>"},
        {"openai", "openai"},
        {"gateway", "compatible-gateway"},
        {"custom", "compatible-gateway"},
        {"NewAPI", "compatible-gateway"},
        {"openai-compatible", "compatible-gateway"},
        {"lm_studio", "lmstudio"},
        {"ollama-cloud", "<none>"},
        {"azure", "<none>"},
        {"", "<none>"},
        {" \u3000 ", "<none>"},
        {"gpt", "openai"},
        {"chatgpt", "openai"},
        {"DeepSeek", "deepseek"},
        {"dashscope", "alibaba"},
        {"open_router", "openrouter"},
        {"google-gemini-cli", "<none>"},
        {"compatible-gateway", "compatible-gateway"},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.name), c.expected) << "'" << c.name << "'";
}

// Unlike the lookup by name, this one reaches presets outside the quick access group, such as
// `kimi-for-coding`, but takes ids only: the name `claude` finds nothing.
TEST(SetupPresets, FindByIdSearchesAllPresets) {
    ASSERT_NE(setup_registry::find_preset_by_id(" Kimi-For-Coding "), nullptr);
    EXPECT_EQ(setup_registry::find_preset_by_id(" Kimi-For-Coding ")->id, "kimi-for-coding");
    EXPECT_EQ(setup_registry::find_preset_by_id("claude"), nullptr);
}

TEST(SetupPresets, BuiltInDocumentHoldsFourteenPresetsInOrder) {
    const auto& list = setup_registry::presets();
    std::vector<std::string> ids;
    for (const auto& p : list) ids.push_back(p.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"anthropic", "openai", "google", "moonshotai", "deepseek", "alibaba",
                                             "openrouter", "compatible-gateway", "ollama", "lmstudio", "openai-codex",
                                             "google-gemini-cli", "google-antigravity", "kimi-for-coding"}));
    EXPECT_EQ(&setup_registry::presets(), &list) << "parsed once, the same list afterwards";

    std::vector<std::string> quick;
    for (const auto& p : list)
        if (p.desktop_quick_access) quick.push_back(p.id);
    // The first ten presets, `anthropic` to `lmstudio`, are the quick access ones; the last four
    // are not.
    EXPECT_EQ(quick, std::vector<std::string>(ids.begin(), ids.begin() + 10));

    // The fixed indexes below rely on the order checked above: 7 is the gateway, 8 is `ollama`, 13
    // is `kimi-for-coding`.
    const auto& anthropic = list[0];
    EXPECT_EQ(anthropic.label, "Claude");
    EXPECT_EQ(anthropic.lane, SetupLane::OfficialApi);
    EXPECT_EQ(anthropic.default_models, (std::vector<std::string>{"claude-sonnet-4-6", "claude-opus-4-1"}));
    EXPECT_EQ(anthropic.cli_setup_kinds, std::vector{CliSetupKind::ApiKey});
    const auto& gateway = list[7];
    EXPECT_EQ(gateway.runtime_provider_id, "openai");
    EXPECT_TRUE(gateway.requires_base_url);
    EXPECT_FALSE(gateway.tui_onboarding);
    EXPECT_EQ(gateway.api_base_url, "");
    const auto& ollama = list[8];
    EXPECT_EQ(ollama.lane, SetupLane::LocalModel);
    EXPECT_TRUE(ollama.supports_no_credential);
    EXPECT_FALSE(ollama.supports_direct_api_key);
    EXPECT_EQ(ollama.cli_setup_kinds, std::vector{CliSetupKind::None});
    EXPECT_TRUE(ollama.auth_env_hints.empty());
    const auto& kimi = list[13];
    EXPECT_EQ(kimi.lane, SetupLane::ConnectedAccount);
    EXPECT_EQ(kimi.cli_setup_kinds, std::vector{CliSetupKind::OAuthDeviceFlow});
    EXPECT_FALSE(kimi.first_wow);
}

TEST(SetupPresets, RoutesMatchTheCatalogueExceptGatewayAndKimi) {
    for (const auto& p : setup_registry::presets()) {
        const auto* entry = config::lookup(p.runtime_provider_id);
        ASSERT_NE(entry, nullptr) << p.id;
        EXPECT_EQ(entry->id, p.runtime_provider_id) << p.id;
        // Skipped only after the provider checks, so these two must still name a catalogue entry
        // by its own id.
        if (p.id == "compatible-gateway" || p.id == "kimi-for-coding") continue;
        EXPECT_EQ(p.api_protocol, entry->route ? entry->route->api_protocol : "") << p.id;
        EXPECT_EQ(p.api_base_url, entry->route ? entry->route->base_url : "") << p.id;
    }
}

TEST(SetupPresets, DocumentIsPrettyWithCrlfLineEnds) {
    const auto doc = setup_registry::setup_presets_document();
    ASSERT_FALSE(doc.empty());
    EXPECT_EQ(doc.substr(0, 5), "[\r\n  ");
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (doc[i] != '\n') continue;
        // Keeps `doc[i - 1]` from reading before the start.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(doc[i - 1], '\r') << "bare line feed at " << i;
        ++crlf;
    }
    // That is 14 * 21 + 2 = 296, so the closing bracket's line ends in CRLF too. Each key takes
    // one line, which means arrays are not spread over several.
    EXPECT_EQ(crlf, 14u * 21u + 2u);  // 19 keys and two braces per preset, the brackets
}

TEST(SetupPresets, ConcurrentFirstUseSeesOneList) {
    // Sized up front so that each thread writes its own slot without a lock; the slots are read
    // only after the joins.
    std::vector<const std::vector<SetupPreset>*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &setup_registry::presets(); });
    for (auto& t : threads) t.join();
    for (auto* list : seen) EXPECT_EQ(list, &setup_registry::presets());
}

TEST(SetupPresetReader, AcceptsSecondSpellingsArraysAndDefaults) {
    // The object uses the `Url` spellings and carries an unknown key, which is ignored. The array
    // gives fields by position: its tenth element is the lane, its eleventh `first_wow`, and the
    // fields after that take their defaults.
    auto r = SetupPreset::parse_list(R"([
        {"id":"x","runtimeProviderId":"openai","label":"X","description":"d","apiProtocol":"p",
         "apiBaseUrl":"u","defaultModels":["m"],"supportsDirectApiKey":true,"supportsCustomBaseUrl":true,
         "lane":"local_model","requiresBaseUrl":true,"unknown":1},
        ["y","openai","Y","d","p","u",[],false,false,"connected_account",true]
    ])");
    ASSERT_TRUE(r) << r.error().to_string();
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ((*r)[0].api_base_url, "u");
    EXPECT_TRUE((*r)[0].supports_custom_base_url);
    EXPECT_TRUE((*r)[0].requires_base_url);
    EXPECT_FALSE((*r)[0].first_wow);
    EXPECT_TRUE((*r)[0].aliases.empty());
    EXPECT_EQ((*r)[1].lane, SetupLane::ConnectedAccount);
    EXPECT_TRUE((*r)[1].first_wow);
    EXPECT_FALSE((*r)[1].desktop_quick_access);
}

TEST(SetupPresetReader, Errors) {
    // Holds the nine required fields other than `lane`, without braces, so each case can append
    // its own ending.
    const std::string base = R"("id":"x","runtimeProviderId":"o","label":"X","description":"d","apiProtocol":"p",)"
                             R"("apiBaseURL":"u","defaultModels":[],"supportsDirectApiKey":true,)"
                             R"("supportsCustomBaseURL":true)";
    struct Case {
        std::string text;
        std::string message;
    };
    // `apiBaseUrl` collides with the `apiBaseURL` in `base` because both spell one field, and the
    // message uses the latter. The nine-element array stops just short of the lane, the last
    // required position, hence "invalid length 9".
    const Case cases[] = {
        {"[{" + base + "}]", "missing field `lane`"},
        {"[{" + base + R"(,"lane":"cloud"}])",
         "unknown variant `cloud`, expected one of `official_api`, `openai_compatible_gateway`, `local_model`, "
         "`connected_account`"},
        {"[{" + base + R"(,"lane":"local_model","apiBaseUrl":"v"}])", "duplicate field `apiBaseURL`"},
        {"[{" + base + R"(,"lane":"local_model","firstWow":"yes"}])", "invalid type: string \"yes\", expected a boolean"},
        {"[{" + base + R"(,"lane":"local_model","cliSetupKinds":["oauth"]}])",
         "unknown variant `oauth`, expected one of `api_key`, `oauth_pkce`, `oauth_device_flow`, `none`"},
        {R"([["y","o","Y","d","p","u",[],false,false]])", "invalid length 9, expected struct SetupPreset with 19 elements"},
        {"{}", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        auto r = SetupPreset::parse_list(c.text);
        ASSERT_FALSE(r) << c.text;
        // Compares the whole message, so any change of wording in the reader shows up here.
        EXPECT_EQ(r.error().message(), c.message) << c.text;
    }
}

}  // namespace
