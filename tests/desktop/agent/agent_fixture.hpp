#pragma once

// A fresh agent and sessions directory with the stand-in agent installed where the
// locator looks, and its behaviour set through the environment.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/agent/agent_locator.hpp"
#include "support/kivo_tree.hpp"
#include "support/test_agent.hpp"

namespace desktop::agent {

class AgentFixture : public test_support::KivoTree {
protected:
    std::filesystem::path bin = tmp / "app" / "bin";
    std::filesystem::path agent = test_support::install_test_agent(bin);
    AgentLocator locator{bin / "kivo_desktop", tmp.path()};
    std::filesystem::path log = tmp / "agent-log.jsonl";
    test_support::ScopedEnv log_env{"KIVO_TEST_AGENT_LOG", log.string()};
    test_support::ScopedEnv mode_env{"KIVO_TEST_AGENT_MODE", std::nullopt};
    test_support::ScopedEnv error_env{"KIVO_TEST_AGENT_ERROR", std::nullopt};
    test_support::ScopedEnv hints_env{"KIVO_TEST_AGENT_HINTS", std::nullopt};
    test_support::ScopedEnv stderr_env{"KIVO_TEST_AGENT_STDERR", std::nullopt};
    test_support::ScopedEnv retries_env{"KIVO_TEST_AGENT_RETRIES", std::nullopt};
    test_support::ScopedEnv release_env{"KIVO_TEST_AGENT_RELEASE", std::nullopt};
    test_support::ScopedEnv profile_env{"KIVO_ACTIVE_AGENT_PROFILE", std::nullopt};

    // The runs the agent logged (without the exit markers).
    std::vector<nlohmann::json> runs() const {
        std::vector<nlohmann::json> out;
        for (auto& line : test_support::read_agent_log(log))
            if (!line.contains("exited")) out.push_back(line);
        return out;
    }
    std::size_t exits() const {
        std::size_t n = 0;
        for (auto& line : test_support::read_agent_log(log)) n += line.contains("exited") ? 1 : 0;
        return n;
    }
    // A session file with a header, as the agent would have written it.
    std::filesystem::path make_session(const std::string& name) const {
        const auto path = tmp / "sessions" / name;
        test_support::write_file(
            path, R"({"type":"session","version":3,"id":"parent-id","timestamp":"2026-01-01T00:00:00.000Z","cwd":"/w"})"
                  "\n");
        return path;
    }
};

}  // namespace desktop::agent
