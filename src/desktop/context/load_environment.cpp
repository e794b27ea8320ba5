/*
 * Supplies the real clock, environment, paths, network probe and process list behind
 * LoadEnvironment's replaceable functions, and works out the base directories from them. The
 * directory helpers go through the passed environment only, so substitutes for those functions
 * redirect them as well.
 */
#include "desktop/context/load_environment.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>
#include <limits>

#include "desktop/context/tcp_probe.hpp"
#include "desktop/context/process_lister.hpp"
#include "platform/environment.hpp"
#include "platform/executable.hpp"

namespace desktop {
namespace {

std::int64_t system_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::string> local_time_text(std::int64_t ms, std::string_view pattern) {
    // Rounds down, where plain division would round toward zero: -1500 ms gives -1 - 1 = -2
    // seconds, and -2000 ms gives exactly -2.
    const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    try {
        const std::tm local = fmt::localtime(static_cast<std::time_t>(seconds));
        // The inner format builds the real format string, so the pattern "%H:%M" becomes
        // "{:%H:%M}". A pattern the library rejects throws and also ends in nullopt.
        return fmt::format(fmt::runtime(fmt::format("{{:{}}}", pattern)), local);
    } catch (const std::exception&) {
        return std::nullopt;  // outside what the C library can convert
    }
}

std::optional<std::filesystem::path> read_current_dir() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return cwd;
}

}  // namespace

LoadEnvironment LoadEnvironment::real() {
    LoadEnvironment env;
    env.now_ms = system_now_ms;
    env.format_local_time = local_time_text;
    env.env = process_env_lookup();
    env.home_dir = platform::user_profile_dir;
    env.executable_path = platform::executable_path;
    env.current_dir = read_current_dir;
    env.tcp_probe = probe_tcp_host;
    env.processes = std::make_shared<PsProcessLister>();
    return env;
}

// Has a result in every case: the canonical path, the path as reported when it cannot be made
// canonical, or "." when there is no current directory.
std::filesystem::path workspace_dir(const LoadEnvironment& env) {
    auto cwd = env.current_dir();
    if (!cwd) return ".";
    std::error_code ec;
    auto canonical = std::filesystem::canonical(*cwd, ec);
    return ec ? *cwd : canonical;
}

// The variable is used as given, without ".kivo/agent" added. With no home directory the result is
// relative to the current one.
std::filesystem::path agent_dir(const LoadEnvironment& env) {
    if (auto dir = env.env("KIVO_CODING_AGENT_DIR")) return platform::path_from_utf8(*dir);
    auto home = env.home_dir();
    return (home ? *home : std::filesystem::path(".")) / ".kivo" / "agent";
}

// Built on agent_dir, so KIVO_CODING_AGENT_DIR moves the sessions too unless KIVO_SESSIONS_DIR is
// set.
std::filesystem::path sessions_dir(const LoadEnvironment& env) {
    if (auto dir = env.env("KIVO_SESSIONS_DIR")) return platform::path_from_utf8(*dir);
    return agent_dir(env) / "sessions";
}

}  // namespace desktop
