/*
 * Works out the runtime status from two sources: the machine, through a process listing and two
 * network probes, and the loaded rows, context and credentials. Observing the machine is slow, so
 * PendingObservation can run it on its own thread while other work goes on; the rest is plain
 * counting over the result. The heartbeat comes last, since it combines the process counts, the
 * ready providers, the network state and the active agents.
 */
#include "desktop/snapshot/runtime_status.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "desktop/common/text.hpp"
#include "desktop/snapshot/saturating.hpp"
#include "platform/thread.hpp"
#include "text/utf8.hpp"

namespace desktop {
namespace {

// Applies to each probe separately. They run one after the other, so two silent hosts can take
// about 360 ms.
constexpr std::chrono::milliseconds kProbeTimeout{180};

struct Probe {
    std::string_view host;
    std::uint16_t port;
};
// Two stable public resolvers that accept TCP on these ports.
constexpr Probe kFirstProbe{"1.1.1.1", 443};
constexpr Probe kSecondProbe{"8.8.8.8", 53};

bool names_desktop(std::string_view line) {
    return line.find("kivo_desktop") != std::string_view::npos ||
           line.find("Contents/MacOS/varnock") != std::string_view::npos ||
           line.find("varnock.app") != std::string_view::npos;
}

// Keeps the first appearance of each trimmed id and skips blank ones; the set only detects
// repeats, while the vector holds the order.
void add_provider(std::vector<std::string>& ids, std::unordered_set<std::string>& seen, std::string_view raw) {
    const auto id = desktop::trim(raw);
    if (id.empty()) return;
    if (seen.emplace(id).second) ids.emplace_back(id);
}

}  // namespace

ProcessCounts count_processes(const std::optional<std::string>& listing) {
    ProcessCounts counts;
    // Without a listing the counts stay at zero, the same as when no process matches.
    if (!listing) return counts;
    // The views below point into this string, so it has to outlive the loop.
    const std::string decoded = text::lossy_utf8(*listing);
    std::string_view rest = decoded;
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        auto line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = desktop::trim(line);
        if (line.empty()) continue;
        // The three tests are independent, so a line that names the desktop and also has "--mode
        // rpc" raises both counts.
        if (names_desktop(line)) counts.desktop = saturating_add(counts.desktop, 1);
        if (line.find("--mode bridge") != std::string_view::npos) counts.bridge = saturating_add(counts.bridge, 1);
        if (line.find("--mode rpc") != std::string_view::npos) counts.rpc = saturating_add(counts.rpc, 1);
    }
    return counts;
}

std::uint64_t count_active_agents(std::span<const SessionRow> rows) {
    // Holds views into the rows, which stay unchanged for the length of the call.
    std::unordered_set<std::string_view> ids;
    for (const auto& row : rows) {
        if (row.agent_profile_id && !desktop::is_blank(*row.agent_profile_id)) ids.insert(*row.agent_profile_id);
    }
    return ids.size();
}

// The default provider comes first, then those of the rows, then those of the agent profiles.
// Default "a", rows "b" and "a", and a profile "c" give a, b, c.
std::vector<std::string> collect_provider_ids(std::span<const SessionRow> rows, const DesktopContext& context) {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    add_provider(ids, seen, context.defaults.default_provider);
    for (const auto& row : rows) {
        if (row.provider) add_provider(ids, seen, *row.provider);
    }
    for (const auto& profile : context.agent_profiles) {
        if (profile.provider) add_provider(ids, seen, *profile.provider);
    }
    return ids;
}

NetworkState network_state_of(bool first_probe, bool second_probe) {
    if (first_probe && second_probe) return NetworkState::Online;
    if (first_probe || second_probe) return NetworkState::Limited;
    return NetworkState::Offline;
}

// The first matching test wins, so the order matters. Agents running without a desktop process are
// Blocked whatever the network does. With no agents at all, a ready provider and an offline
// network give Degraded rather than Idle.
RuntimeHeartbeat heartbeat_of(const ProcessCounts& processes, std::uint64_t auth_ready_providers,
                              NetworkState network, std::uint64_t active_agents) {
    const bool agents_running = processes.bridge != 0 || processes.rpc != 0;
    if (processes.desktop == 0 && agents_running) return RuntimeHeartbeat::Blocked;
    if (auth_ready_providers != 0 && network == NetworkState::Offline) return RuntimeHeartbeat::Degraded;
    if (!agents_running && active_agents == 0) return RuntimeHeartbeat::Idle;
    return RuntimeHeartbeat::Healthy;
}

NetworkState probe_network(const LoadEnvironment& env) {
    if (!env.tcp_probe) return NetworkState::Offline;
    const bool first = env.tcp_probe(kFirstProbe.host, kFirstProbe.port, kProbeTimeout);
    // Runs even if the first probe failed, since Limited can only be told from Offline with both
    // answers.
    const bool second = env.tcp_probe(kSecondProbe.host, kSecondProbe.port, kProbeTimeout);
    return network_state_of(first, second);
}

MachineObservation observe_machine(const LoadEnvironment& env) {
    MachineObservation observed;
    observed.process_listing = env.processes ? env.processes->list() : std::nullopt;
    observed.network = probe_network(env);
    return observed;
}

// Kept on the heap so that the address the thread writes to stays fixed.
struct PendingObservation::State {
    MachineObservation result;
    platform::Thread thread;
};

// The thread reads the caller's environment by reference, so that environment must stay alive
// until the thread is joined. If no thread starts, nothing is reported here and take does the work
// instead.
PendingObservation::PendingObservation(const LoadEnvironment& env) : env_(env), state_(std::make_unique<State>()) {
    auto* state = state_.get();
    if (auto thread = platform::Thread::start([state, &env] { state->result = observe_machine(env); })) {
        state_->thread = std::move(*thread);
    }
}

// Covers the case where take was not reached, for example when an earlier step threw. The thread
// writes into the state, so it must end before the state is freed.
PendingObservation::~PendingObservation() {
    if (state_ && state_->thread.joinable()) (void)state_->thread.join();
}

// Meant to be called once, as it moves the result out. The join must come first, because until
// then the thread may still be writing.
MachineObservation PendingObservation::take() {
    if (!state_->thread.joinable()) return observe_machine(env_);
    // A thread that ended by an exception leaves the empty observation: nothing counted,
    // network unknown.
    (void)state_->thread.join();
    return std::move(state_->result);
}

RuntimeStatus runtime_status_from(std::span<const SessionRow> rows, const DesktopContext& context,
                                  const MachineObservation& observed, CredentialLookup& credentials,
                                  std::int64_t checked_at_ms) {
    RuntimeStatus status;
    status.app_version = std::string(kAppVersion);
    status.active_agent_count = count_active_agents(rows);
    status.loaded_agent_count = context.agent_profiles.size();
    const auto processes = count_processes(observed.process_listing);
    status.bridge_processes = processes.bridge;
    status.rpc_processes = processes.rpc;
    status.desktop_processes = processes.desktop;
    const auto providers = collect_provider_ids(rows, context);
    status.total_provider_count = providers.size();
    // Asks once per distinct provider, as the list holds no repeats, so this count cannot exceed
    // the total.
    status.auth_ready_provider_count = static_cast<std::uint64_t>(std::count_if(
        providers.begin(), providers.end(), [&](const std::string& id) { return credentials.has_credential(id); }));
    status.network_state = observed.network;
    status.heartbeat =
        heartbeat_of(processes, status.auth_ready_provider_count, status.network_state, status.active_agent_count);
    status.checked_at_ms = checked_at_ms;
    return status;
}

// Does the observation on the calling thread, and reads the clock only after it has finished.
RuntimeStatus collect_runtime_status(std::span<const SessionRow> rows, const DesktopContext& context,
                                     const LoadEnvironment& env, CredentialLookup& credentials) {
    const auto observed = observe_machine(env);
    return runtime_status_from(rows, context, observed, credentials, env.now_ms ? env.now_ms() : 0);
}

}  // namespace desktop
