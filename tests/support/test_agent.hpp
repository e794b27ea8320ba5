#pragma once

// Puts the stand-in agent (tests/support/test_agent.cpp) where the agent locator looks,
// and reads back what it logged.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace test_support {

// The built stand-in agent.
inline std::filesystem::path test_agent_binary() { return KIVO_TEST_AGENT_PATH; }

// The agent's file name on this platform.
#ifdef _WIN32
inline constexpr const char* kAgentFileName = "kivo.exe";
#else
inline constexpr const char* kAgentFileName = "kivo";
#endif

// Copies the stand-in agent to `dir`/`name` (creating `dir`) and returns the copy's path.
inline std::filesystem::path install_test_agent(const std::filesystem::path& dir,
                                                const std::string& name = kAgentFileName) {
    std::filesystem::create_directories(dir);
    const auto target = dir / name;
    std::filesystem::copy_file(test_agent_binary(), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

// The JSON lines of the agent's log file (none when it does not exist).
std::vector<nlohmann::json> read_agent_log(const std::filesystem::path& log);

// Waits up to `seconds` for `predicate`; whether it became true.
template <class Predicate>
bool eventually(Predicate predicate, int seconds = 10);

}  // namespace test_support

#include <chrono>
#include <fstream>
#include <thread>

namespace test_support {

inline std::vector<nlohmann::json> read_agent_log(const std::filesystem::path& log) {
    std::vector<nlohmann::json> out;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

template <class Predicate>
bool eventually(Predicate predicate, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (predicate()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return predicate();
}

}  // namespace test_support
