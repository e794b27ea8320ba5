/*
 * Pins down how a runtime status is put together from a process listing, two network probes, the
 * credentials and the session rows. The scan and the heartbeat rule are first tested as plain
 * functions over tables of cases. The fixture then replaces the variables, clock, probe and
 * process lister of the environment with fakes, so collect needs neither a network nor the
 * machine's process list. The fakes read the fixture's fields when called, so a test changes vars,
 * first_up or second_up and collects again. The last test runs PsProcessLister against a real
 * shell.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "desktop/context/process_lister.hpp"
#include "desktop/snapshot/runtime_status.hpp"
#include "support/kivo_tree.hpp"

// Named rather than anonymous: the suite is compiled in batches with its neighbours.
namespace runtime_status_test {

using namespace std::chrono_literals;
using desktop::NetworkState;
using desktop::ProcessCounts;
using desktop::RuntimeHeartbeat;

// Hands back a fixed listing. A nullopt stands for a list that could not be obtained, which is not
// the same as an empty one.
class FixedLister final : public desktop::ProcessLister {
public:
    explicit FixedLister(std::optional<std::string> listing) : listing_(std::move(listing)) {}
    std::optional<std::string> list() const override { return listing_; }

private:
    std::optional<std::string> listing_;
};

desktop::SessionRow row(std::optional<std::string> profile, std::optional<std::string> provider) {
    desktop::SessionRow r;
    r.agent_profile_id = std::move(profile);
    r.provider = std::move(provider);
    return r;
}

desktop::AgentProfileSummary profile(std::optional<std::string> provider) {
    desktop::AgentProfileSummary p;
    p.provider = std::move(provider);
    return p;
}

class RuntimeStatus : public test_support::KivoTree {
protected:
    // Points the agent directory into the test's own tree, so auth.json is looked up there and not
    // in the user's directory.
    std::map<std::string, std::string> vars{{"KIVO_CODING_AGENT_DIR", (tmp / "agent").string()}};
    // Host and port of each probe in call order. The size also tells the fake which probe is
    // running, so clear it before each further collect in the same test.
    std::vector<std::pair<std::string, std::uint16_t>> probed;
    bool first_up = true;
    bool second_up = true;

    // Starts from the real environment and overrides what the tests control. The lambdas capture
    // this, so the result must not outlive the fixture.
    desktop::LoadEnvironment environment(std::optional<std::string> listing) {
        auto env = desktop::LoadEnvironment::real();
        env.env = [this](std::string_view name) -> std::optional<std::string> {
            const auto it = vars.find(std::string(name));
            return it == vars.end() ? std::nullopt : std::optional(it->second);
        };
        env.now_ms = [] { return std::int64_t{1767226200000}; };
        env.tcp_probe = [this](std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout) {
            EXPECT_EQ(timeout, 180ms);
            probed.emplace_back(std::string(host), port);
            // The entry was just added, so size 1 means the first probe. Without a clear, a second
            // collect would answer both its probes with second_up.
            return probed.size() == 1 ? first_up : second_up;
        };
        env.processes = std::make_shared<FixedLister>(std::move(listing));
        return env;
    }
    // Builds the environment and the credential lookup anew on each call, so a variable erased
    // between two calls is no longer found.
    desktop::RuntimeStatus collect(std::span<const desktop::SessionRow> rows, const desktop::DesktopContext& context,
                                   std::optional<std::string> listing) {
        const auto env = environment(std::move(listing));
        desktop::CredentialLookup credentials(env);
        return desktop::collect_runtime_status(rows, context, env, credentials);
    }
};

TEST(ProcessScan, CountsEachTextOncePerLine) {
    struct Case {
        std::optional<std::string> listing;
        ProcessCounts expected;
    };
    // The counts stand in the order bridge, rpc, desktop. One line can raise several of them: the
    // line naming both modes gives {1, 1, 0}. The line with the application path and kivo_desktop
    // still counts one desktop. Matching is case-sensitive, so --MODE rpc adds nothing, and a byte
    // that is not UTF-8 does not spoil its line.
    const std::vector<Case> cases{
        {std::nullopt, {}},
        {"", {}},
        {"agent --mode rpc\n", {0, 1, 0}},
        {"/opt/kivo_desktop --mode bridge\r\n", {1, 0, 1}},
        {"/Applications/varnock.app/Contents/MacOS/varnock kivo_desktop\n", {0, 0, 1}},
        {"  \n\t\nagent --mode rpc --mode bridge\nagent --MODE rpc\n", {1, 1, 0}},
        {"a \xff --mode rpc", {0, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::count_processes(c.listing), c.expected) << c.listing.value_or("<none>");
}

TEST(Heartbeat, FirstRuleThatHoldsWins) {
    struct Case {
        ProcessCounts processes;
        std::uint64_t auth_ready;
        NetworkState network;
        std::uint64_t active;
        RuntimeHeartbeat expected;
    };
    // Rows where two rules apply fix the order. An rpc or bridge process without a desktop blocks,
    // even when offline or with 3 active agents. Offline with a ready provider comes next and
    // beats the healthy pairing of rpc and desktop. A desktop process alone is not enough for
    // healthy.
    const std::vector<Case> cases{
        {{0, 1, 0}, 1, NetworkState::Offline, 0, RuntimeHeartbeat::Blocked},
        {{1, 0, 0}, 0, NetworkState::Online, 3, RuntimeHeartbeat::Blocked},
        {{0, 1, 1}, 1, NetworkState::Offline, 0, RuntimeHeartbeat::Degraded},
        {{0, 0, 0}, 1, NetworkState::Offline, 0, RuntimeHeartbeat::Degraded},
        {{0, 0, 0}, 1, NetworkState::Limited, 0, RuntimeHeartbeat::Idle},
        {{0, 0, 0}, 0, NetworkState::Offline, 0, RuntimeHeartbeat::Idle},
        {{0, 0, 1}, 0, NetworkState::Online, 0, RuntimeHeartbeat::Idle},
        {{0, 0, 0}, 0, NetworkState::Online, 1, RuntimeHeartbeat::Healthy},
        {{0, 1, 1}, 0, NetworkState::Online, 0, RuntimeHeartbeat::Healthy},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop::heartbeat_of(c.processes, c.auth_ready, c.network, c.active), c.expected);
    }
    EXPECT_EQ(desktop::network_state_of(true, true), NetworkState::Online);
    EXPECT_EQ(desktop::network_state_of(false, true), NetworkState::Limited);
    EXPECT_EQ(desktop::network_state_of(true, false), NetworkState::Limited);
    EXPECT_EQ(desktop::network_state_of(false, false), NetworkState::Offline);
}

TEST_F(RuntimeStatus, ProvidersAndAgentsAreCountedOncePerDistinctId) {
    desktop::DesktopContext context;
    context.defaults.default_provider = "openai";
    context.agent_profiles = {profile(std::nullopt), profile(" anthropic"), profile("mistral"), profile("")};
    const std::vector rows{row("main", " openai "), row("main", std::nullopt), row(" main", "anthropic"),
                           row("   ", "  "), row(std::nullopt, "groq")};
    EXPECT_EQ(desktop::count_active_agents(rows), 2u);
    // Ids are trimmed and blank ones dropped before duplicates go, so " openai " from a row and
    // the default are one provider. groq precedes mistral because session rows are read before
    // profiles.
    EXPECT_EQ(desktop::collect_provider_ids(rows, context),
              (std::vector<std::string>{"openai", "anthropic", "groq", "mistral"}));

    // openai through auth.json, anthropic through its variable; groq and mistral have none.
    test_support::write_file(tmp / "agent" / "auth.json", R"({"openai":{"type":"api_key","key":"sk-1"}})");
    vars["ANTHROPIC_API_KEY"] = "k";
    // A variable holding only spaces is no credential, so the ready count stays at 2.
    vars["GROQ_API_KEY"] = "   ";
    const auto status = collect(rows, context, "");
    EXPECT_EQ(status.app_version, "0.1.13");
    EXPECT_EQ(status.active_agent_count, 2u);
    // Counts the four profiles, including the two that name no usable provider.
    EXPECT_EQ(status.loaded_agent_count, 4u);
    EXPECT_EQ(status.total_provider_count, 4u);
    EXPECT_EQ(status.auth_ready_provider_count, 2u);
    EXPECT_EQ(status.checked_at_ms, 1767226200000);
}

TEST_F(RuntimeStatus, HeartbeatCascadeOverInjectedProcessesProbesAndCredentials) {
    desktop::DesktopContext context;
    context.defaults.default_provider = "anthropic";
    vars["ANTHROPIC_API_KEY"] = "k";

    // An agent in RPC mode without a desktop.
    auto status = collect({}, context, "/usr/bin/agent --mode rpc\n");
    EXPECT_EQ(status.rpc_processes, 1u);
    EXPECT_EQ(status.heartbeat, RuntimeHeartbeat::Blocked);
    // The second address is probed although the first answered, since one success alone would only
    // prove Limited.
    EXPECT_EQ(probed, (std::vector<std::pair<std::string, std::uint16_t>>{{"1.1.1.1", 443}, {"8.8.8.8", 53}}));
    EXPECT_EQ(status.network_state, NetworkState::Online);

    // Both probes refused, one usable provider: degraded.
    probed.clear();
    first_up = second_up = false;
    status = collect({}, context, "kivo_desktop\n");
    EXPECT_EQ(status.network_state, NetworkState::Offline);
    EXPECT_EQ(status.heartbeat, RuntimeHeartbeat::Degraded);

    // Without a usable provider the same offline machine is only idle.
    vars.erase("ANTHROPIC_API_KEY");
    probed.clear();
    status = collect({}, context, "kivo_desktop\n");
    EXPECT_EQ(status.auth_ready_provider_count, 0u);
    EXPECT_EQ(status.heartbeat, RuntimeHeartbeat::Idle);

    // A session naming a profile, network limited: healthy. No process list: all zero.
    probed.clear();
    first_up = true;
    const std::vector rows{row("main", std::nullopt)};
    status = collect(rows, context, std::nullopt);
    EXPECT_EQ(status.network_state, NetworkState::Limited);
    EXPECT_EQ(status.desktop_processes + status.bridge_processes + status.rpc_processes, 0u);
    EXPECT_EQ(status.heartbeat, RuntimeHeartbeat::Healthy);
}

#ifndef _WIN32  // the cases drive /bin/sh
TEST(ProcessLister, AHangingListIsCutOffAndCountsNothing) {
    // The shell prints a matching line before it hangs, so a lister that returned partial output
    // would yield an rpc count of 1. exec turns the shell itself into the sleep, leaving one
    // process to end.
    const desktop::PsProcessLister hung("/bin/sh", {"-c", "echo 'agent --mode rpc'; exec sleep 30"}, 300ms);
    const auto start = std::chrono::steady_clock::now();
    const auto listing = hung.list();
    // The bound lies well above the 300 ms limit and well below the 30 s sleep, so a slow machine
    // passes and a missing cut-off does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_FALSE(listing);
    EXPECT_EQ(desktop::count_processes(listing), ProcessCounts{});

    // A failing exit code discards the output already printed, and a program that cannot be
    // started gives no listing either.
    EXPECT_FALSE(desktop::PsProcessLister("/bin/sh", {"-c", "echo x; exit 1"}, 5s).list());
    EXPECT_FALSE(desktop::PsProcessLister("/no/such/ps", {}, 5s).list());
    EXPECT_EQ(desktop::PsProcessLister("/bin/sh", {"-c", "echo 'a --mode bridge'"}, 5s).list(), "a --mode bridge\n");
}

#endif

}  // namespace runtime_status_test
