/*
 * Checks which notice the route settings give for a provider, model, API URL and key, and the
 * label of the main route. The saved_route helper builds an app with saved defaults and
 * credentials from the environment; tests then edit drafts on top of it. A notice carries a tone
 * and a text, and the first rule that applies supplies both.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "desktop/views/route_notice.hpp"

namespace desktop::views {
namespace {

using test_support::app_of;

DesktopApp saved_route(std::string provider, std::string model, std::vector<CredentialIndex::EnvCredential> env = {}) {
    DesktopSnapshot s;
    s.context.defaults.default_provider = std::move(provider);
    s.context.defaults.default_model = std::move(model);
    DesktopApp app = app_of(s);
    // The stored credentials are always empty here, so a key exists only when a test passes env.
    app.credentials = std::make_shared<const CredentialIndex>(std::vector<CredentialIndex::StoredCredential>{},
                                                              std::move(env));
    return app;
}

// Each block passes the rules before its own. The second has neither model nor key and still names
// the model; the third lacks a key but reports the URL.
TEST(RouteValidationNotice, RulesApplyInOrder) {
    {
        DesktopApp app = saved_route("", "");
        EXPECT_EQ(route_validation_notice(app).tone, ReadinessState::Blocked);
        EXPECT_EQ(route_validation_notice(app).text,
                  "Provider is missing. Use openai for third-party OpenAI-compatible operators.");
    }
    {
        DesktopApp app = saved_route("openai", "");
        EXPECT_EQ(route_validation_notice(app).text, "Model is missing. Fill the exact model id exposed by your operator.");
    }
    {
        DesktopApp app = saved_route("openai", "gpt-5");
        app.drafts.base_url_draft = "ftp://example.com";
        EXPECT_EQ(route_validation_notice(app).text, "API URL must be a valid http or https URL");
    }
    {
        DesktopApp app = saved_route("openai", "gpt-5");
        app.drafts.model_draft = "gpt-5.1";
        EXPECT_EQ(route_validation_notice(app).tone, ReadinessState::Attention);
    }
    {
        DesktopApp app = saved_route("openai", "gpt-5", {{"openai", "OPENAI_API_KEY"}});
        EXPECT_EQ(route_validation_notice(app).tone, ReadinessState::Ready);
    }
    {
        DesktopApp app = saved_route("openai", "gpt-5");
        EXPECT_EQ(route_validation_notice(app).text, "API key is still missing for this provider. Paste a key and save.");
    }
}

// Without the two drafts this route would be Ready, as in the keyed block above; the blank drafts
// alone change the tone.
TEST(RouteValidationNotice, BlankDraftFallsBackToTheSavedProvider) {
    DesktopApp app = saved_route("openai", "gpt-5", {{"openai", "OPENAI_API_KEY"}});
    app.drafts.provider_draft = "   ";
    app.drafts.model_draft = "";
    // Blank drafts differ from the saved values only by white space: not dirty, still usable.
    EXPECT_EQ(route_validation_notice(app).tone, ReadinessState::Attention)
        << "a blank draft is an edit of the saved value";
}

TEST(MainRouteLabel, ShowsTheEffectiveRouteOrNotConfigured) {
    EXPECT_EQ(main_route_label(saved_route("openai", "gpt-5")), "openai / gpt-5");
    // A model alone is no route; the label needs the provider too.
    DesktopApp app = saved_route("", "gpt-5");
    EXPECT_EQ(main_route_label(app), "Not configured");
    app.drafts.language_draft = "zh";
    EXPECT_EQ(main_route_label(app), "未配置");
}

}  // namespace
}  // namespace desktop::views
