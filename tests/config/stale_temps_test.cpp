#include <gtest/gtest.h>

#include <filesystem>

#include "config/auth_fixture.hpp"
#include "config/auth_storage.hpp"
#include "config/settings_patch.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using auth_test::AuthStoreTest;

// Copies of auth.json that killed writers left behind hold secrets: the next write
// under the exclusive lock removes every one, however new, even when it changes
// nothing (a forget of an id that is not there).
TEST_F(AuthStoreTest, LeftoverCopiesOfAuthJsonGoAtTheNextWrite) {
    ASSERT_TRUE(config::AuthStorage::store_api_key(auth, "p", "k1"));
    const auto leftover = dir / "agent" / ".auth.json.0123456789abcdef.tmp";
    const auto corrupt_leftover = dir / "agent" / ".auth.json.corrupt.fedcba9876543210.tmp";
    const auto unrelated = dir / "agent" / ".other.json.0123456789abcdef.tmp";
    for (const auto& p : {leftover, corrupt_leftover, unrelated}) test_support::write_file(p, R"({"p":"old-secret"})");

    const std::string none[] = {"nobody"};
    auto forgot = config::AuthStorage::forget(auth, none);
    ASSERT_TRUE(forgot);
    EXPECT_FALSE(*forgot);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(corrupt_leftover));
    EXPECT_TRUE(fs::exists(unrelated));

    test_support::write_file(leftover, "x");
    ASSERT_TRUE(config::AuthStorage::store_api_key(auth, "p", "k2"));
    EXPECT_FALSE(fs::exists(leftover));
}

// A settings patch removes the copies killed patches left beside settings.json once
// they are a minute old, and leaves a younger one (a live writer's) alone.
TEST_F(AuthStoreTest, StaleCopiesOfSettingsJsonGoAtTheNextPatch) {
    const auto agent = dir / "agent";
    const auto stale = agent / ".settings.json.00000000000000aa.tmp";
    const auto young = agent / ".settings.json.00000000000000bb.tmp";
    test_support::write_file(stale, R"({"token":"old"})");
    test_support::write_file(young, R"({"token":"live"})");
    fs::last_write_time(stale, fs::last_write_time(stale) - 2min);
    ASSERT_TRUE(config::persist_settings_patch(config::SettingsScope::Global, agent, dir.path(),
                                               nlohmann::json{{"theme", "dark"}}));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
}

}  // namespace
