#pragma once

// Where the agent executable is looked for: beside the desktop's own executable, in a
// bundle's Resources/bin, one folder up, and in the workspace's target/debug and
// target/release, in that order.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop::agent {

class AgentLocator {
public:
    // Looks beside this program's executable and in the current workspace.
    AgentLocator() = default;
    // Looks as if `desktop_executable` were this program's executable and `workspace` the
    // working directory.
    AgentLocator(std::filesystem::path desktop_executable, std::filesystem::path workspace)
        : desktop_executable_(std::move(desktop_executable)), workspace_(std::move(workspace)) {}

    // The same search with `workspace` as the working directory.
    AgentLocator with_workspace(std::filesystem::path workspace) const {
        AgentLocator copy = *this;
        copy.workspace_ = std::move(workspace);
        return copy;
    }

    // The ten candidates in order (four fewer when the executable's folder has no parent).
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& desktop_executable,
                                                         const std::filesystem::path& workspace);

    // The first candidate that is a regular file (links followed). Errors:
    // "Failed to resolve current executable: {}", "Unable to locate the bundled kivo binary".
    std::expected<std::filesystem::path, std::string> locate() const;

    bool operator==(const AgentLocator&) const = default;

private:
    std::optional<std::filesystem::path> desktop_executable_;
    std::optional<std::filesystem::path> workspace_;
};

}  // namespace desktop::agent
