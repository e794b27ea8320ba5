#pragma once

// What a snapshot load reads from outside its files: the clock, the local time zone, the
// environment, a few well-known folders, TCP reachability and the process list. The
// loaders read these only through a LoadEnvironment, so tests can replace any of them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/common/env_lookup.hpp"

namespace desktop {

// Lists the running processes.
class ProcessLister {
public:
    virtual ~ProcessLister() = default;
    // The standard output of the process-list command (one command line per line), or
    // nullopt when it could not be started or ended with a failure status.
    virtual std::optional<std::string> list() const = 0;
};

struct LoadEnvironment {
    // Milliseconds since the Unix epoch.
    std::function<std::int64_t()> now_ms;
    // The instant `ms` (milliseconds since the Unix epoch) in the local time zone,
    // formatted with a strftime-style `pattern` such as "%m-%d %H:%M"; nullopt when the
    // instant cannot be represented.
    std::function<std::optional<std::string>(std::int64_t ms, std::string_view pattern)> format_local_time;
    EnvLookup env;
    // The user's profile folder; nullopt when unknown.
    std::function<std::optional<std::filesystem::path>()> home_dir;
    // The running desktop's executable file; nullopt when unknown.
    std::function<std::optional<std::filesystem::path>()> executable_path;
    // The process's current directory as read; nullopt when it cannot be read.
    std::function<std::optional<std::filesystem::path>()> current_dir;
    // Whether a TCP connection to `host` (a name, an IPv4 literal or a bracketed IPv6
    // literal) and `port` can be made: at most the first three resolved addresses are
    // tried, each for `connect_timeout`; resolving a name takes at most about a second.
    std::function<bool(std::string_view host, std::uint16_t port, std::chrono::milliseconds connect_timeout)>
        tcp_probe;
    std::shared_ptr<const ProcessLister> processes;

    // The real machine: system clock, local zone, process environment, OS lookups, real
    // sockets and "/bin/ps -ax -o command=".
    static LoadEnvironment real();
};

// The workspace: the current directory made canonical when possible, else as read; "."
// when it cannot be read.
std::filesystem::path workspace_dir(const LoadEnvironment& env);

// The agent directory: KIVO_CODING_AGENT_DIR when set, else ".kivo/agent" under the
// profile folder ("." standing in for an unknown profile folder).
std::filesystem::path agent_dir(const LoadEnvironment& env);

// The sessions directory: KIVO_SESSIONS_DIR when set, else "sessions" in the agent directory.
std::filesystem::path sessions_dir(const LoadEnvironment& env);

}  // namespace desktop
