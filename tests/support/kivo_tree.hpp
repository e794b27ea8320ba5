#pragma once

// A fresh project directory for the workspace readers: a temp folder that is also the
// working directory and holds the agent and sessions directories, so no test touches the
// real home. Records go under `.kivo`.

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "support/temp_dir.hpp"

namespace test_support {

class CwdGuard {
public:
    explicit CwdGuard(const std::filesystem::path& to) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~CwdGuard() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    CwdGuard(const CwdGuard&) = delete;
    CwdGuard& operator=(const CwdGuard&) = delete;

private:
    std::filesystem::path previous_;
};

class KivoTree : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv agent_dir{"KIVO_CODING_AGENT_DIR", (tmp / "agent").string()};
    ScopedEnv sessions_dir{"KIVO_SESSIONS_DIR", (tmp / "sessions").string()};
    CwdGuard cwd{tmp.path()};

    std::filesystem::path kivo() const { return tmp / ".kivo"; }
    // Writes `bytes` to `.kivo/<relative>`, creating folders.
    void put(const std::filesystem::path& relative, std::string_view bytes) const {
        write_file(kivo() / relative, bytes);
    }
};

}  // namespace test_support
