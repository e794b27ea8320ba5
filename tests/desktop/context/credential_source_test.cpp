#include "context_fixture.hpp"
#include "desktop/context/credential_source.hpp"

namespace desktop::testing {
namespace {

using Source = ProviderCredentialSource;

class CredentialSource : public ContextTest {
protected:
    void put_auth(std::string_view text) const { put_agent("auth.json", text); }
};

TEST_F(CredentialSource, EnvironmentVariablesComeFirst) {
    put_auth(R"({"google": {"type": "api_key", "key": "stored"}})");
    vars["GOOGLE_API_KEY"] = "   ";
    vars["GEMINI_API_KEY"] = "secret";
    EXPECT_EQ(provider_credential_source(" gemini ", env()), Source::env_var_named("GEMINI_API_KEY"));
    vars.erase("GEMINI_API_KEY");
    EXPECT_EQ(provider_credential_source("google", env()), Source::auth_json());
}

TEST_F(CredentialSource, TheCredentialFileTable) {
    put_auth(R"({
        "my-llm": {"type": "api_key", "key": "k"},
        "Blank": {"type": "api_key", "key": "  "},
        "expired": {"type": "o_auth", "access_token": "a", "refresh_token": "r", "expires": 1000},
        "fresh": {"type": "o_auth", "access_token": "a", "refresh_token": "r", "expires": 9999999999999},
        "svc": {"type": "service_key"},
        "gemini": {"type": "api_key", "key": "k"}})");
    struct Case {
        std::string_view provider;
        Source expected;
    };
    const Case cases[] = {
        {"my-llm", Source::auth_json()},      // unknown to the catalogue: only auth.json is asked
        {"MY-LLM", Source::auth_json()},      // any case
        {"blank", Source::none()},            // a blank secret is none
        {"expired", Source::none()},
        {"fresh", Source::auth_json()},
        {"svc", Source::none()},
        {"google", Source::auth_json()},      // stored under an alias of the catalogue
        {"   ", Source::none()},
        {"nobody", Source::none()},
    };
    for (const auto& c : cases) EXPECT_EQ(provider_credential_source(c.provider, env()), c.expected) << c.provider;
}

TEST_F(CredentialSource, AStoreThatCannotBeLoadedGivesNone) {
    std::filesystem::create_directories(agent() / "auth.json");
    EXPECT_EQ(provider_credential_source("my-llm", env()), Source::none());
}

TEST_F(CredentialSource, OneLoadReadsTheCredentialFileOnce) {
    put_auth(R"({"first": {"type": "api_key", "key": "k"}, "second": {"type": "api_key", "key": "k"}})");
    CredentialLookup lookup(env());
    EXPECT_TRUE(lookup.has_credential("first"));
    // Changes after the first read are not seen within the same load.
    put_auth(R"({"third": {"type": "api_key", "key": "k"}})");
    EXPECT_TRUE(lookup.has_credential(" second "));
    EXPECT_FALSE(lookup.has_credential("third"));
    EXPECT_EQ(lookup.source("first"), Source::auth_json());
    // A fresh lookup, like the next load, reads the file again.
    CredentialLookup next(env());
    EXPECT_FALSE(next.has_credential("first"));
    EXPECT_TRUE(next.has_credential("third"));
}

TEST_F(CredentialSource, TheFactsOfOneReadHoldNoSecret) {
    put_auth(R"({"my-llm": {"type": "api_key", "key": "sk-secret"}, "Blank": {"type": "api_key", "key": " "}})");
    vars["ANTHROPIC_API_KEY"] = "sk-env-secret";
    vars["OPENAI_API_KEY"] = "  ";
    const auto facts = CredentialFacts::read(env());
    EXPECT_EQ(facts.stored(), (std::vector<CredentialFacts::Stored>{{"my-llm", true}, {"Blank", false}}));
    EXPECT_EQ(facts.env(), (std::vector<CredentialFacts::EnvKey>{{"anthropic", "ANTHROPIC_API_KEY"}}));
    // Built by hand, the same facts give the same answers as the read ones.
    const CredentialFacts copy(facts.stored(), facts.env());
    for (std::string_view name : {"my-llm", "MY-LLM", "blank", "anthropic", "claude", "openai", ""})
        EXPECT_EQ(copy.source(name), provider_credential_source(name, env())) << name;
}

TEST_F(CredentialSource, AnswersAreRememberedByTrimmedName) {
    vars["OPENAI_API_KEY"] = "k";
    CredentialLookup lookup(env());
    EXPECT_EQ(lookup.source("openai"), Source::env_var_named("OPENAI_API_KEY"));
    EXPECT_EQ(lookup.source(" openai "), Source::env_var_named("OPENAI_API_KEY"));
    EXPECT_EQ(lookup.source(""), Source::none());
}

TEST_F(CredentialSource, KeyPreviewsShowOnlyTheLastFourCharacters) {
    put_auth(R"({"moonshotai": {"type": "api_key", "key": " sk-ant-123456789 "},
                 "short": {"type": "api_key", "key": "abc"},
                 "wide": {"type": "api_key", "key": "钥匙abcé"},
                 "blank": {"type": "api_key", "key": "   "},
                 "svc": {"type": "service_key"}})");
    const CredentialFacts facts = CredentialFacts::read(env());
    EXPECT_EQ(facts.key_preview("Kimi"), "••••6789") << "found through the catalogue alias";
    EXPECT_EQ(facts.key_preview("SHORT"), "••••abc");
    EXPECT_EQ(facts.key_preview("wide"), "••••abcé") << "characters, not bytes";
    EXPECT_EQ(facts.key_preview("blank"), "••••");
    EXPECT_EQ(facts.key_preview("svc"), std::nullopt);
    EXPECT_EQ(facts.key_preview("missing"), std::nullopt);
    EXPECT_EQ(facts.key_preview("  "), std::nullopt);
    for (const auto& stored : facts.stored()) EXPECT_EQ(stored.provider_id.find("sk-ant"), std::string::npos);
}

}  // namespace
}  // namespace desktop::testing
