#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace auth_test {

// Runs the test inside a fresh folder: agent and sessions directories and the working
// directory all point into it, and auth.json lies at agent/auth.json.
class AuthStoreTest : public ::testing::Test {
protected:
    AuthStoreTest() : previous_cwd_(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
    ~AuthStoreTest() override { std::filesystem::current_path(previous_cwd_); }

    static bool owner_only(const std::filesystem::path& p) {
        using std::filesystem::perms;
        return (std::filesystem::status(p).permissions() & perms::all) == (perms::owner_read | perms::owner_write);
    }

    test_support::TempDir dir;
    test_support::ScopedEnv agent_env{"KIVO_CODING_AGENT_DIR", (dir / "agent").string()};
    test_support::ScopedEnv sessions_env{"KIVO_SESSIONS_DIR", (dir / "sessions").string()};
    std::filesystem::path auth = dir / "agent" / "auth.json";

private:
    std::filesystem::path previous_cwd_;
};

}  // namespace auth_test
