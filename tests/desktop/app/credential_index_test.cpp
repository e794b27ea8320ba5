/*
 * Checks where a provider's credential is said to come from when environment variables and
 * auth.json are both present. The fixture writes auth.json into a temporary tree, and the index is
 * then built from facts read out of the real process environment. An index holds what was read at
 * that moment, so variables and file must be in place before it is built.
 */
#include <gtest/gtest.h>

#include "desktop/app/credential_index.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using Kind = ProviderCredentialSource::Kind;

class CredentialIndexTest : public test_support::KivoTree {
protected:
    void write_auth(std::string_view json) const { test_support::write_file(tmp / "agent" / "auth.json", json); }
    static CredentialIndex read_index() { return CredentialIndex(CredentialFacts::read(LoadEnvironment::real())); }
};

TEST_F(CredentialIndexTest, AnswersFromTheEnvironmentFirstThenAuthJson) {
    test_support::ScopedEnv anthropic("ANTHROPIC_API_KEY", "  ");
    test_support::ScopedEnv openai("OPENAI_API_KEY", "sk-env");
    write_auth(R"({"Anthropic": {"type": "api_key", "key": "sk-file"},
                   "my-gateway": {"type": "api_key", "key": "  "}})");
    // The file spells the id "Anthropic" and the query is " anthropic ", so a match needs both
    // trimming and case folding.
    CredentialIndex index = read_index();
    EXPECT_EQ(index.source("openai"), ProviderCredentialSource::env_var_named("OPENAI_API_KEY"));
    EXPECT_EQ(index.source(" anthropic ").kind, Kind::AuthJson) << "blank variable skipped, case-insensitive id";
    EXPECT_EQ(index.source("my-gateway").kind, Kind::None) << "a blank stored key is not usable";
    EXPECT_EQ(index.source("typed-provider").kind, Kind::None);
    EXPECT_EQ(index.source("   ").kind, Kind::None);
}

TEST_F(CredentialIndexTest, KeepsNoSecret) {
    write_auth(R"({"custom": {"type": "api_key", "key": "sk-very-secret"}})");
    CredentialIndex index = read_index();
    ASSERT_EQ(index.stored().size(), 1u);
    // The stored entry compares equal to just an id and a flag; the key text has no place in it.
    EXPECT_EQ(index.stored()[0], (CredentialIndex::StoredCredential{"custom", true}));
    EXPECT_EQ(index.source("custom").kind, Kind::AuthJson);
}

TEST_F(CredentialIndexTest, AnUnreadableStoreCountsAsEmpty) {
    write_auth("{ not json");
    EXPECT_TRUE(read_index().stored().empty());
}

}  // namespace
}  // namespace desktop
