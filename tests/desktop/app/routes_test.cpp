/*
 * Pins down how the agent, provider and model of a prompt are chosen, and how provider names
 * become preset keys and base URLs. The helpers build a snapshot or a credential index in memory,
 * app_of turns the snapshot into an app, and each route test then edits drafts or the selected
 * session before asking for a route. No update message is sent, so the expected values follow from
 * the state alone. The provider tests need no app: they call the lookups directly with padded,
 * aliased, unknown and blank names.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "desktop/app/routes.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using test_support::agent_profile;
using test_support::app_of;
using test_support::session_row;

AgentProfileSummary override_profile(std::string id, std::optional<std::string> provider,
                                     std::optional<std::string> model) {
    // The override mode goes with the profile's own provider and model; a nullopt for either
    // leaves that part to be filled from elsewhere, which the route test uses for the model.
    AgentProfileSummary profile = agent_profile(std::move(id), "Ops");
    profile.mode_id = "override";
    profile.provider = std::move(provider);
    profile.model = std::move(model);
    return profile;
}

DesktopSnapshot snapshot_with(std::vector<AgentProfileSummary> profiles, std::string provider, std::string model) {
    DesktopSnapshot snapshot;
    snapshot.context.agent_profiles = std::move(profiles);
    snapshot.context.defaults.default_provider = std::move(provider);
    snapshot.context.defaults.default_model = std::move(model);
    return snapshot;
}

// The environment list stays empty, so only the providers named here can supply a key.
std::shared_ptr<const CredentialIndex> keys_for(std::initializer_list<const char*> providers) {
    std::vector<CredentialIndex::StoredCredential> stored;
    for (const char* p : providers) stored.push_back({p, true});
    return std::make_shared<const CredentialIndex>(std::move(stored), std::vector<CredentialIndex::EnvCredential>{});
}

TEST(AgentChoice, LaneThenStarterThenFirst) {
    DesktopApp app = app_of(snapshot_with({agent_profile("main", "Main"), agent_profile("ops", "Ops")}, "p", "m"));
    // The lane is padded to show that it is trimmed before it is matched with a profile id.
    app.drafts.selected_agent_lane = "  ops ";
    EXPECT_EQ(selected_agent_choice(app)->id, "ops");
    // The unassigned marker names no agent, so the choice moves on to the starter draft.
    app.drafts.selected_agent_lane = std::string(UNASSIGNED_AGENT_LANE);
    app.drafts.starter_agent_draft = "ops";
    EXPECT_EQ(selected_agent_choice(app)->id, "ops");
    // An id that no profile has is skipped instead of ending the search, and the first profile in
    // the list is taken.
    app.drafts.starter_agent_draft = "deleted";
    EXPECT_EQ(selected_agent_choice(app)->id, "main");
    // With no profiles at all the result is a null pointer, so callers have to check it before
    // use.
    EXPECT_EQ(selected_agent_choice(app_of(snapshot_with({}, "p", "m"))), nullptr);
}

TEST(EffectiveRoute, OverrideProfilesAndDefaults) {
    DesktopApp app = app_of(snapshot_with({override_profile("ops", " anthropic ", std::nullopt)}, "openai", " gpt-x "));
    EXPECT_EQ(effective_route(app), (PromptRoute{"ops", "anthropic", "gpt-x"}))
        << "an override without a model keeps the default model";

    // A typed model beats the default one while the provider still comes from the profile: each
    // part of the route is resolved separately.
    app.drafts.model_draft = " typed-model ";
    EXPECT_EQ(effective_route(app), (PromptRoute{"ops", "anthropic", "typed-model"}));

    // Without any profile the route still needs an agent id, and "main" is used.
    DesktopApp plain = app_of(snapshot_with({}, "openai", "gpt-x"));
    plain.drafts.provider_draft = "  ";
    EXPECT_EQ(effective_route(plain), (PromptRoute{"main", "openai", "gpt-x"})) << "a blank draft falls back";

    // Default and draft provider are both emptied, because either one would be enough to give a
    // route. A model alone is not, and new_session_route turns that missing route into the message
    // for the user.
    DesktopApp unset = app_of(snapshot_with({}, "", "gpt-x"));
    unset.drafts.provider_draft.clear();
    EXPECT_EQ(effective_route(unset), std::nullopt);
    EXPECT_EQ(new_session_route(unset),
              std::unexpected(std::string("Configure the default profile runtime in Settings before starting a new session")));
}

TEST(RequireDefaultRuntime, CredentialDecides) {
    const auto keys = keys_for({"openai"});
    // The key lookup trims the provider, but the error texts below quote it untrimmed: " deepseek
    // " therefore shows two spaces on each side, and " " shows three in a row.
    EXPECT_TRUE(require_default_runtime(PromptRoute{"main", " openai ", "gpt"}, *keys));
    EXPECT_EQ(require_default_runtime(PromptRoute{"main", " deepseek ", "chat"}, *keys),
              std::unexpected(std::string("Configured runtime  deepseek  / chat has no usable API key in the desktop auth store")));
    EXPECT_EQ(require_default_runtime(PromptRoute{"main", " ", "chat"}, *keys),
              std::unexpected(std::string("Configured runtime   / chat has no usable API key in the desktop auth store")));
}

TEST(SessionRoute, RowThenTranscript) {
    DesktopSnapshot snapshot = snapshot_with({}, "openai", "gpt-x");
    SessionRow row = session_row("/s/a.jsonl", "A", "ops");
    // The row's provider wins over the preview's "ignored", while the model comes from the
    // preview, so the two sources are merged field by field.
    row.provider = " anthropic ";
    snapshot.sessions.push_back(row);
    SessionConversationPreview preview;
    preview.provider = "ignored";
    preview.model = "claude-x";
    snapshot.previews["/s/a.jsonl"] = preview;
    DesktopApp app = app_of(std::move(snapshot));
    EXPECT_EQ(selected_session_route(app), std::nullopt);
    EXPECT_EQ(credential_route(app), (PromptRoute{"main", "openai", "gpt-x"}));

    app.selected_session = "/s/a.jsonl";
    EXPECT_EQ(selected_session_route(app), (PromptRoute{"ops", "anthropic", "claude-x"}));
    EXPECT_EQ(credential_route(app), (PromptRoute{"ops", "anthropic", "claude-x"}));
    EXPECT_TRUE(route_differs_from_defaults(app));

    // A selected path without a row gives no session route, and then nothing counts as different
    // from the defaults.
    app.selected_session = "/s/missing.jsonl";
    EXPECT_EQ(selected_session_route(app), std::nullopt);
    EXPECT_FALSE(route_differs_from_defaults(app));
}

TEST(ProviderIds, RuntimeProviderIdTable) {
    // Columns are the typed provider, an explicit preset and the expected key. Aliases and letter
    // case resolve to a catalogue id, an unknown name becomes "custom" and a blank one stays
    // empty. A preset that is not blank wins after trimming.
    const std::tuple<const char*, std::optional<std::string_view>, const char*> cases[] = {
        {"claude", std::nullopt, "anthropic"},
        {"OpenAI", std::nullopt, "openai"},
        {"deep_seek", std::nullopt, "deepseek"},
        {"mistral", std::nullopt, "mistral"},
        {"my-own-llm", std::nullopt, "custom"},
        {"   ", std::nullopt, ""},
        {"openai", std::string_view(" compatible-gateway "), "compatible-gateway"},
        {"openai", std::string_view("  "), "openai"},
    };
    for (const auto& [name, preset, expected] : cases) EXPECT_EQ(preset_key_of(ProviderId(name), preset.value_or("")), expected) << name;
}

TEST(ProviderIds, PresetByIdAndDefaults) {
    ASSERT_NE(setup_registry::find_preset_named(" KIMI "), nullptr);
    EXPECT_EQ(setup_registry::find_preset_named(" KIMI ")->id, "moonshotai");
    EXPECT_EQ(setup_registry::find_preset_named("nothing"), nullptr);

    const setup_registry::SetupPreset* openai = setup_registry::find_preset_named("openai");
    // A missing URL stays missing for openai even though its preset is found; deepseek's preset
    // fills one in, and a URL already given is kept.
    EXPECT_EQ(apply_provider_defaults(std::nullopt, openai, ProviderId("openai")), std::nullopt);
    EXPECT_EQ(apply_provider_defaults(std::string("https://proxy"), openai, ProviderId("openai")), "https://proxy");
    EXPECT_EQ(apply_provider_defaults(std::nullopt, setup_registry::find_preset_named("deepseek"), ProviderId("deepseek")), "https://api.deepseek.com");
    EXPECT_EQ(apply_provider_defaults(std::nullopt, nullptr, ProviderId("nobody")), std::nullopt);
}

TEST(SavedBaseUrl, TakenFromTheLoadedModelsJsonUnderTheCatalogueId) {
    DesktopContext context;
    // The map is keyed by catalogue id, so " Anthropic " has to be trimmed and lowered, and
    // "Gemini" mapped to "google", before the lookup can hit.
    context.provider_base_urls = {{"anthropic", "https://gw"}, {"google", "https://g"}, {"my-proxy", "https://proxy"}};
    EXPECT_EQ(saved_base_url(context, ProviderId(" Anthropic ")), "https://gw");
    EXPECT_EQ(saved_base_url(context, ProviderId("Gemini")), "https://g") << "an alias names the same row";
    EXPECT_EQ(saved_base_url(context, ProviderId("my-proxy ")), "https://proxy");
    EXPECT_EQ(saved_base_url(context, ProviderId("openai")), std::nullopt);
    EXPECT_EQ(saved_base_url(context, ProviderId("  ")), std::nullopt);
}

}  // namespace
}  // namespace desktop
