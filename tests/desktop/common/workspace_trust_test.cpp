/*
 * Checks that programs found in a workspace count as trusted only after a recorded decision and
 * while their content stays the same, and that variables holding secrets are taken out of a
 * reduced environment. The trust tests follow one path: scan the folder against a store file, pass
 * that scan to trust_workspace, then scan again to see what was saved. The secret tests first
 * judge single names and then the list of changes made from the real process environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "desktop/common/workspace_trust.hpp"
#include "platform/environment.hpp"
#include "support/temp_dir.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

class WorkspaceTrust : public ::testing::Test {
protected:
    // Must stay the first member: work and store are built from it, and members are initialised in
    // the order they are declared.
    TempDir tmp;
    fs::path work = tmp / "work";
    fs::path store = trust_store_path(tmp / "agent");

    WorkspaceTrustScan scan() const {
        auto result = scan_workspace(work, store);
        // EXPECT is used because ASSERT cannot return from a function with a result. After a
        // failure the caller gets an empty scan, so the test can go on without touching a missing
        // value.
        EXPECT_TRUE(result) << result.error();
        return result.value_or(WorkspaceTrustScan{});
    }
};

TEST_F(WorkspaceTrust, AProgramRunsOnlyWhileTrustedAndUnchanged) {
    write_file(work / "verify", "#!/bin/sh\necho one\n");
    write_file(work / "target/debug/kivo", "agent build");
    fs::create_directories(work / "target/release/kivo");  // a folder is no program

    WorkspaceTrustScan first = scan();
    // The workspace is known by its canonical path, which is why the link further down finds the
    // same decision.
    EXPECT_EQ(first.path, platform::path_to_utf8(fs::canonical(work)));
    EXPECT_EQ(first.programs.size(), 2u);
    // The store does not exist yet, which means no decision and is not an error.
    EXPECT_FALSE(first.decision);
    EXPECT_FALSE(first.program_trusted("verify"));
    // The list is compared in order, and the folder named kivo is absent from it.
    EXPECT_EQ(first.untrusted_programs(), (std::vector<std::string>{"target/debug/kivo", "verify"}));

    // Records the programs as the first scan saw them and returns a scan that already reflects the
    // decision.
    auto trusted = trust_workspace(first, store);
    ASSERT_TRUE(trusted) << trusted.error();
    EXPECT_TRUE(trusted->program_trusted("verify"));
#ifndef _WIN32
    EXPECT_EQ(fs::status(store).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(store.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
#endif

    // Read back by another look, also through a linked path to the same folder.
    EXPECT_TRUE(scan().program_trusted("verify"));
    EXPECT_TRUE(scan().program_trusted("target/debug/kivo"));
#ifndef _WIN32
    fs::create_directory_symlink(work, tmp / "alias");
    auto via_link = scan_workspace(tmp / "alias", store);
    ASSERT_TRUE(via_link);
    EXPECT_TRUE(via_link->program_trusted("verify"));
#endif

    // A changed helper is no longer trusted; the unchanged build still is.
    write_file(work / "verify", "#!/bin/sh\necho two\n");
    // The new script has the same length as the old one, so size alone would not reveal the
    // change. The decision for the workspace remains; it is the single program that loses its
    // trust.
    WorkspaceTrustScan changed = scan();
    EXPECT_TRUE(changed.decision);
    EXPECT_FALSE(changed.program_trusted("verify"));
    EXPECT_TRUE(changed.program_trusted("target/debug/kivo"));

    // Another workspace shares nothing with this one.
    write_file(tmp / "other/verify", "#!/bin/sh\necho one\n");
    // This helper has the very content that was trusted in the first workspace, so trust must
    // depend on the folder as well as on the content.
    auto other = scan_workspace(tmp / "other", store);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->decision);
    EXPECT_FALSE(other->program_trusted("verify"));
}

TEST_F(WorkspaceTrust, ABrokenStoreIsAnErrorAndNothingIsTrusted) {
    write_file(work / "verify", "x");
    // Valid JSON with the wrong type inside. Unlike an absent store this is an error, both for
    // scanning and for recording trust.
    write_file(store, "{\"workspaces\": 5}");
    EXPECT_FALSE(scan_workspace(work, store));
    EXPECT_FALSE(trust_workspace(WorkspaceTrustScan{"/w", {}, {}}, store));
    EXPECT_FALSE(scan_workspace(tmp / "missing", store));
}

TEST(SecretVariables, ProviderKeysAndSecretLookingNamesAreDropped) {
    struct Case {
        const char* name;
        bool secret;
    };
    // Case does not matter, and containing TOKEN or KEY is not enough: TOKENIZER_PATH and KEYBOARD
    // are kept, while AWS_ACCESS_KEY_ID has KEY as a word of its own and is dropped.
    const Case cases[] = {
        {"OPENAI_API_KEY", true},   {"ANTHROPIC_API_KEY", true}, {"openai_api_key", true},
        {"GEMINI_API_KEY", true},   {"API_KEY", true},           {"GITHUB_TOKEN", true},
        {"KIVO_GATEWAY_TOKEN", true}, {"AWS_SECRET_ACCESS_KEY", true}, {"AWS_ACCESS_KEY_ID", true},
        {"DB_PASSWORD", true},      {"CLIENT_SECRET", true},     {"PATH", false},
        {"HOME", false},            {"LANG", false},             {"KIVO_CODING_AGENT_DIR", false},
        {"TOKENIZER_PATH", false},  {"SSH_AUTH_SOCK", false},    {"KEYBOARD", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_secret_variable(c.name), c.secret) << c.name;
    // Catalogue key variables count whatever their shape.
    EXPECT_TRUE(is_secret_variable("AICORE_SERVICE_KEY"));
    // Nothing in this name looks like a secret, so its shape alone would not mark it.
    EXPECT_TRUE(is_secret_variable("AWS_PROFILE"));
}

TEST(SecretVariables, TheReducedEnvironmentRemovesThemAndNothingElse) {
    // Set before reduced_environment is called, because it takes no argument and works from the
    // process environment.
    test_support::ScopedEnv key{"OPENAI_API_KEY", "sk-secret"};
    test_support::ScopedEnv token{"SOME_SERVICE_TOKEN", "t"};
    test_support::ScopedEnv plain{"KIVO_TRUST_TEST_PLAIN", "1"};
    const auto changes = reduced_environment();
    // The result lists changes, not the whole environment: a name paired with no value means that
    // the variable is to be removed.
    auto removes = [&](std::string_view name) {
        return std::ranges::any_of(changes, [&](const auto& c) { return c.first == name && !c.second; });
    };
    EXPECT_TRUE(removes("OPENAI_API_KEY"));
    EXPECT_TRUE(removes("SOME_SERVICE_TOKEN"));
    EXPECT_FALSE(removes("KIVO_TRUST_TEST_PLAIN"));
    EXPECT_FALSE(removes("PATH"));
}

}  // namespace
}  // namespace desktop
