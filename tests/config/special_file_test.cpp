/*
 * Puts FIFOs where settings.json and auth.json belong and checks that loading and writing them
 * ends in a refusal instead of a wait. Each call runs in a child process with a three-second
 * limit, so a call that blocks fails the test and does not hang it. The child's result comes back
 * as a code, with 0 for the expected refusal, and the FIFOs are looked at again at the end.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "config/auth_fixture.hpp"
#include "config/auth_storage.hpp"
#include "config/config.hpp"
#include "config/settings_patch.hpp"

#ifndef _WIN32  // FIFOs are POSIX only

#include "support/child_process.hpp"

namespace {

using namespace std::chrono_literals;
using auth_test::AuthStoreTest;

// settings.json or auth.json as a FIFO: every loader and writer refuses it at once
// (before, each blocked forever, the auth calls holding auth.json.lock).
TEST_F(AuthStoreTest, SettingsAndAuthLoadersRefuseAFifo) {
    std::filesystem::create_directories(dir / "agent");
    test_support::make_fifo(dir / "agent" / "settings.json");
    test_support::make_fifo(auth);
    struct Case {
        const char* name;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"Config::load", [&] { return test_support::refusal_code(config::Config::load(dir / "agent" / "settings.json")); }},
        {"settings patch",
         [&] {
             return test_support::refusal_code(config::persist_settings_patch(
                 config::SettingsScope::Global, dir / "agent", dir.path(), nlohmann::json{{"theme", "dark"}}));
         }},
        {"AuthStorage::load", [&] { return test_support::refusal_code(config::AuthStorage::load(auth)); }},
        {"store_api_key", [&] { return test_support::refusal_code(config::AuthStorage::store_api_key(auth, "p", "k")); }},
    };
    for (const auto& c : cases) {
        // An empty result is the blocked call, and the ASSERT has to stop there because the next
        // line dereferences it. A wrong code is only recorded, so the remaining calls are still
        // tried.
        const auto code = test_support::run_in_child(c.call, 3s);
        ASSERT_TRUE(code.has_value()) << c.name << " blocked on a FIFO";
        EXPECT_EQ(*code, 0) << c.name;
    }
    // Nothing replaced the FIFOs.
    EXPECT_TRUE(std::filesystem::is_fifo(auth));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "agent" / "settings.json"));
}

}  // namespace

#endif
