/*
 * Runs LoadEnvironment::real() and PsProcessLister against the actual machine: clock, variables,
 * folders, TCP and process list. The fixture supplies the known values, since the process's
 * working directory and KIVO_SESSIONS_DIR are expected to point into its temporary folder.
 */
#include <chrono>
#include <cstdlib>
#include <limits>
#include <filesystem>

#include "context_fixture.hpp"
#include "desktop/context/process_lister.hpp"
#include "platform/environment.hpp"
#include "support/tcp_listener.hpp"

namespace desktop::testing {
namespace {

class RealEnvironment : public ContextTest {};

TEST_F(RealEnvironment, ReadsTheMachine) {
    const auto env = LoadEnvironment::real();
    using namespace std::chrono;
    const auto system_ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The two clock readings are taken at different moments, so a minute of difference in either
    // direction is allowed.
    EXPECT_LT(std::abs(env.now_ms() - system_ms), 60'000);
    EXPECT_EQ(env.env("KIVO_SESSIONS_DIR"), platform::path_to_utf8(tmp / "sessions"));
    EXPECT_EQ(env.env("KIVO_VARIABLE_THAT_IS_NOT_SET"), std::nullopt);
    EXPECT_EQ(env.current_dir(), tmp.path());
    EXPECT_EQ(desktop::sessions_dir(env), tmp / "sessions");
    EXPECT_EQ(desktop::agent_dir(env), tmp / "agent");
    auto exe = env.executable_path();
    ASSERT_TRUE(exe);
    // The stem leaves out ".exe", so one name fits each platform. Renaming the test binary breaks
    // this check and the process listing test.
    EXPECT_EQ(exe->stem(), "desktop_context_test");
    auto year = env.format_local_time(env.now_ms(), "%Y");
    ASSERT_TRUE(year);
    EXPECT_EQ(year->size(), 4u);
}

TEST_F(RealEnvironment, ProbesTcpWithinItsBudget) {
    const auto env = LoadEnvironment::real();
    // The listener must live until the first probe is done, as that probe needs an open port.
    test_support::LoopbackListener listener;
    EXPECT_TRUE(env.tcp_probe("127.0.0.1", listener.port(), std::chrono::milliseconds(250)));
    EXPECT_FALSE(env.tcp_probe("127.0.0.1", test_support::closed_loopback_port(), std::chrono::milliseconds(250)));
    // An unclosed bracket and an empty host must give a plain false, not an exception.
    EXPECT_FALSE(env.tcp_probe("[::1", 80, std::chrono::milliseconds(50)));
    EXPECT_FALSE(env.tcp_probe("", 80, std::chrono::milliseconds(50)));
}

TEST_F(RealEnvironment, ListsProcessesWherePsExists) {
#ifdef _WIN32
    // Windows has no process-list command, whatever "/bin/ps" may name on the current drive.
    EXPECT_EQ(PsProcessLister{}.list(), std::nullopt);
    GTEST_SKIP() << "no process-list command on Windows";
#endif
    if (!std::filesystem::exists("/bin/ps")) GTEST_SKIP() << "no /bin/ps on this system";
    auto listing = PsProcessLister{}.list();
    ASSERT_TRUE(listing);
    // The test's own process is certain to be running, so its name must appear in the listing.
    EXPECT_NE(listing->find("desktop_context_test"), std::string::npos);
}

}  // namespace
}  // namespace desktop::testing
