#pragma once

// A fresh look at the machine on every load: agent and desktop processes, network
// reachability, providers with a usable credential, and one heartbeat verdict.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/context/credential_source.hpp"
#include "desktop/context/load_environment.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

inline constexpr std::string_view kAppVersion = "0.1.13";

struct ProcessCounts {
    std::uint64_t bridge = 0;
    std::uint64_t rpc = 0;
    std::uint64_t desktop = 0;
    bool operator==(const ProcessCounts&) const = default;
};

// Counts the lines of a process listing (trimmed, blank ones passed over) that name the
// desktop, an agent in bridge mode and an agent in RPC mode; one line may count in all
// three. No listing counts nothing. Invalid UTF-8 is read as replacement characters.
ProcessCounts count_processes(const std::optional<std::string>& listing);

// The number of distinct non-blank agent profile ids the rows name (compared as stored).
std::uint64_t count_active_agents(std::span<const SessionRow> rows);

// The distinct provider ids, trimmed, of the default provider, the rows and the agent
// profiles, in that order of first appearance; blank ones left out.
std::vector<std::string> collect_provider_ids(std::span<const SessionRow> rows, const DesktopContext& context);

// Online when both probes connected, Limited when one did, Offline when neither.
NetworkState network_state_of(bool first_probe, bool second_probe);

// The first rule that holds: Blocked (agent processes without a desktop), Degraded (a
// usable provider but no network at all), Idle (no agent process and no active agent),
// else Healthy.
RuntimeHeartbeat heartbeat_of(const ProcessCounts& processes, std::uint64_t auth_ready_providers,
                              NetworkState network, std::uint64_t active_agents);

// The two reachability probes: TCP connections without name resolution, each with a
// 180 ms time-out, to public resolvers on ports 443 and 53.
NetworkState probe_network(const LoadEnvironment& env);

// What the machine says apart from the files: the process listing and the network.
struct MachineObservation {
    std::optional<std::string> process_listing;
    NetworkState network = NetworkState::Unknown;
};

// Takes the observation on the calling thread: the process list, then the two probes.
MachineObservation observe_machine(const LoadEnvironment& env);

// The observation taken on a thread of its own, so the process list and the probes
// overlap the file reading of a load. `env` must outlive the object; `take` (or the
// destructor) waits for the thread.
class PendingObservation {
public:
    // Starts the thread; when it cannot start, `take` observes on the caller's thread.
    explicit PendingObservation(const LoadEnvironment& env);
    ~PendingObservation();
    PendingObservation(const PendingObservation&) = delete;
    PendingObservation& operator=(const PendingObservation&) = delete;

    MachineObservation take();

private:
    struct State;
    const LoadEnvironment& env_;
    std::unique_ptr<State> state_;
};

// The status from an observation: active agents, the process counts, the providers
// (asked of `credentials`), the heartbeat; `checked_at_ms` as given.
RuntimeStatus runtime_status_from(std::span<const SessionRow> rows, const DesktopContext& context,
                                  const MachineObservation& observed, CredentialLookup& credentials,
                                  std::int64_t checked_at_ms);

// The whole status on the calling thread, the time taken after the probes.
RuntimeStatus collect_runtime_status(std::span<const SessionRow> rows, const DesktopContext& context,
                                     const LoadEnvironment& env, CredentialLookup& credentials);

}  // namespace desktop
