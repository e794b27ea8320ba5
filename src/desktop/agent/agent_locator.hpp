#pragma once

// Where the agent executable is looked for: beside the desktop's own executable, in a
// bundle's Resources/bin, one folder up, and in the workspace's target/debug and
// target/release, in that order. A workspace's own build is used only when the user
// trusted the workspace and the file is unchanged since (desktop/common/workspace_trust).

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

    // The same search with the trust decisions read from `store` (else from the agent
    // directory's store).
    AgentLocator with_trust_store(std::filesystem::path store) const {
        AgentLocator copy = *this;
        copy.trust_store_ = std::move(store);
        return copy;
    }

    // The ten candidates in order (four fewer when the executable's folder has no parent).
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& desktop_executable,
                                                         const std::filesystem::path& workspace);

    struct Located {
        std::filesystem::path program;
        bool from_workspace = false;  // one of the workspace's target/* builds
        bool operator==(const Located&) const = default;
    };

    // The first candidate that is a regular file (links followed); a workspace build only
    // when trusted and unchanged. Errors: "Failed to resolve current executable: {}",
    // "Unable to locate the bundled kivo binary", the latter followed by ": " and why a
    // workspace build was passed over.
    std::expected<Located, std::string> locate_agent() const;
    std::expected<std::filesystem::path, std::string> locate() const;

    bool operator==(const AgentLocator&) const = default;

private:
    std::optional<std::filesystem::path> desktop_executable_;
    std::optional<std::filesystem::path> workspace_;
    std::optional<std::filesystem::path> trust_store_;
};

}  // namespace desktop::agent
