#pragma once

// A fresh workspace (the temp folder, also the working directory) with its agent folder,
// and a load environment over it whose clock, variables and folders the test sets.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "desktop/context/load_environment.hpp"
#include "desktop/context/tcp_probe.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::testing {

namespace fs = std::filesystem;

class ContextTest : public test_support::KivoTree {
protected:
    fs::path agent() const { return tmp / "agent"; }
    fs::path global_settings() const { return agent() / "settings.json"; }
    fs::path project_settings() const { return kivo() / "settings.json"; }

    void put_global(std::string_view text) const { test_support::write_file(global_settings(), text); }
    void put_project(std::string_view text) const { test_support::write_file(project_settings(), text); }
    void put_agent(const fs::path& relative, std::string_view text) const {
        test_support::write_file(agent() / relative, text);
    }

    std::map<std::string, std::string> vars{{"KIVO_CODING_AGENT_DIR", (tmp / "agent").string()},
                                            {"KIVO_SESSIONS_DIR", (tmp / "sessions").string()},
                                            {"LANG", "en_US.UTF-8"}};
    std::optional<fs::path> home = tmp / "home";
    std::optional<fs::path> executable = tmp / "app" / "bin" / "kivo_desktop";
    std::int64_t now = 1'700'000'000'000;

    LoadEnvironment env() const {
        LoadEnvironment e;
        e.now_ms = [t = now] { return t; };
        e.format_local_time = [](std::int64_t ms, std::string_view) { return std::optional(std::to_string(ms)); };
        e.env = [v = vars](std::string_view name) -> std::optional<std::string> {
            auto it = v.find(std::string(name));
            if (it == v.end()) return std::nullopt;
            return it->second;
        };
        e.home_dir = [h = home] { return h; };
        e.executable_path = [x = executable] { return x; };
        e.current_dir = [d = tmp.path()]() -> std::optional<fs::path> { return d; };
        e.tcp_probe = probe_tcp_host;
        return e;
    }
};

}  // namespace desktop::testing
