/*
 * Runs the tasks that save and forget provider credentials against an auth.json in a temporary
 * tree. Their results are either a sentence for the user or an error text, so the tests compare
 * whole strings and then reload the store to see what was really written. The last test runs saves
 * against a second writer on another thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "config/auth_storage.hpp"
#include "config/provider_catalog.hpp"
#include "desktop/app/credential_tasks.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using test_support::read_file;
using test_support::write_file;

class CredentialTasks : public test_support::KivoTree {
protected:
    std::filesystem::path auth = tmp / "agent" / "auth.json";
    // Dereferences the load result unchecked, so call it only when auth.json is expected to parse.
    // It reads the file anew, so it shows what is on disk at that time.
    config::AuthStorage stored() const { return *config::AuthStorage::load(auth); }
};

TEST_F(CredentialTasks, SaveTexts) {
    // Both provider and key are blank here, and the provider error is the one reported, so the
    // provider is checked first.
    EXPECT_EQ(save_provider_credential_task(auth, "  ", ""), std::unexpected(std::string("Credential target provider is empty")));
    EXPECT_EQ(save_provider_credential_task(auth, "openai", " \t"), std::unexpected(std::string("API key cannot be empty")));
    EXPECT_FALSE(std::filesystem::exists(auth)) << "a refused save writes nothing";

    write_file(auth, R"({"OpenAI":{"type":"api_key","key":"upper"},"openai":{"type":"bearer_token","token":"t"}})");
    // The id and the key are trimmed before storing. Replacement goes by exact spelling: "openai"
    // turns from a bearer token into an API key while "OpenAI" keeps its own entry.
    EXPECT_EQ(save_provider_credential_task(auth, " openai ", "  sk-new  "), "Credential saved for openai");
    const config::AuthStorage store = stored();
    EXPECT_EQ(store.get("openai")->value, (config::AuthCredential::Kind{config::AuthCredential::ApiKey{"sk-new"}}));
    EXPECT_EQ(store.get("OpenAI")->value, (config::AuthCredential::Kind{config::AuthCredential::ApiKey{"upper"}})) << "other case stays";
}

TEST_F(CredentialTasks, ForgetTexts) {
    EXPECT_EQ(forget_default_credential_task(auth, " "), std::unexpected(std::string("Default provider is empty")));

    EXPECT_EQ(forget_default_credential_task(auth, "nobody-knows"), "No saved credential found for nobody-knows");
    EXPECT_TRUE(std::filesystem::exists(auth)) << "auth.json is written even when nothing was removed";

    // The alias and the catalogue id each have an entry, and forgetting "gemini" must remove both.
    // Of three credentials one is left, "x"; leaving the alias entry behind would make the count
    // two.
    write_file(auth, R"({"gemini":{"type":"api_key","key":"a"},"google":{"type":"api_key","key":"b"},"x":{"type":"api_key","key":"c"}})");
    const config::ProviderCatalogEntry* entry = config::lookup("gemini");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->id, "google") << "gemini is an alias of google in the catalogue";
    EXPECT_EQ(forget_default_credential_task(auth, " gemini "), "Removed saved credential for google");
    const config::AuthStorage store = stored();
    EXPECT_EQ(store.credentials.size(), 1u);
    EXPECT_NE(store.get("x"), nullptr);
}

TEST_F(CredentialTasks, LoadFailureLeavesTheFileAlone) {
    write_file(auth, "{ not json");
    auto saved = save_provider_credential_task(auth, "openai", "k");
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("Failed to load desktop auth store: ")) << saved.error();
    // The broken file must survive byte for byte, since overwriting it with a fresh store would
    // lose whatever credentials it held.
    EXPECT_EQ(read_file(auth), "{ not json");
}

// Another process (the agent refreshing a token, say) writes auth.json while the desktop
// saves keys: every write of both sides is still there at the end.
TEST_F(CredentialTasks, ConcurrentChangesSurviveSaves) {
    constexpr int kRounds = 25;
    std::thread agent([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The change runs inside modify, on the store handed to the callback, so that reading
            // and writing form one step against the other thread. A separate load and save could
            // overwrite a key added in between.
            auto changed = config::AuthStorage::modify(auth, [&](config::AuthStorage& store) {
                store.credentials.insert_or_assign("agent-" + std::to_string(i),
                                                   config::AuthCredential{config::AuthCredential::BearerToken{"t"}});
                return true;
            });
            ASSERT_TRUE(changed);
        }
    });
    for (int i = 0; i < kRounds; ++i)
        ASSERT_EQ(save_provider_credential_task(auth, "desk-" + std::to_string(i), "k"),
                  "Credential saved for desk-" + std::to_string(i));
    agent.join();
    // The two sides use different id prefixes, so no write replaces another: 25 "agent-" and 25
    // "desk-" entries make 50, and one lost update would lower the count.
    EXPECT_EQ(stored().credentials.size(), 2u * kRounds);
}

}  // namespace
}  // namespace desktop
