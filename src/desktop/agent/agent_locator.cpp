#include "desktop/agent/agent_locator.hpp"

#include <fmt/format.h>

#include "desktop/common/workspace_paths.hpp"
#include "platform/executable.hpp"

namespace desktop::agent {

std::vector<std::filesystem::path> AgentLocator::candidates(const std::filesystem::path& desktop_executable,
                                                            const std::filesystem::path& workspace) {
    const std::filesystem::path dir = desktop_executable.parent_path();
    std::vector<std::filesystem::path> out{dir / "kivo", dir / "kivo.exe"};
    // A root (or an empty folder name) has no parent to look in.
    if (dir.has_relative_path()) {
        const std::filesystem::path parent = dir.parent_path();
        out.push_back(parent / "Resources" / "bin" / "kivo");
        out.push_back(parent / "Resources" / "bin" / "kivo.exe");
        out.push_back(parent / "kivo");
        out.push_back(parent / "kivo.exe");
    }
    for (const char* build : {"debug", "release"}) {
        out.push_back(workspace / "target" / build / "kivo");
        out.push_back(workspace / "target" / build / "kivo.exe");
    }
    return out;
}

std::expected<std::filesystem::path, std::string> AgentLocator::locate() const {
    std::filesystem::path executable;
    if (desktop_executable_) {
        executable = *desktop_executable_;
    } else {
        auto own = platform::executable_path();
        if (!own)
            return std::unexpected(
                fmt::format("Failed to resolve current executable: {}", "the platform does not report it"));
        executable = std::move(*own);
    }
    const std::filesystem::path workspace = workspace_ ? *workspace_ : desktop::workspace_dir();
    for (const auto& candidate : candidates(executable, workspace)) {
        // A folder or a FIFO that happens to carry the agent's name is not the agent.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::unexpected(std::string("Unable to locate the bundled kivo binary"));
}

}  // namespace desktop::agent
