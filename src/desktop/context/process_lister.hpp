#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/context/load_environment.hpp"

namespace desktop {

// Runs the process-list command ("/bin/ps -ax -o command=" by default), reading its output
// while it runs; nullopt where there is no such command (Windows), when it fails, or when
// it has not ended within the limit (it is then ended).
class PsProcessLister final : public ProcessLister {
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{5000};

    PsProcessLister() = default;
    PsProcessLister(std::filesystem::path program, std::vector<std::string> args, std::chrono::milliseconds limit)
        : program_(std::move(program)), args_(std::move(args)), limit_(limit) {}

    std::optional<std::string> list() const override;

private:
#ifdef _WIN32
    std::filesystem::path program_{};  // Windows has no such command
#else
    std::filesystem::path program_{"/bin/ps"};
#endif
    std::vector<std::string> args_{"-ax", "-o", "command="};
    std::chrono::milliseconds limit_ = kDefaultLimit;
};

}  // namespace desktop
