#pragma once

// Which workspaces the user allowed to run their own programs (./verify, target/*/kivo).
// A decision names the workspace by its canonical path and each program by the SHA-256 of
// its bytes when it was trusted: a program changed since runs only after a new decision.
// The decisions live in the agent directory, in a file only the user can read.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace desktop {

// The workspace programs the desktop may run, relative to the workspace.
inline constexpr std::string_view WORKSPACE_VERIFY_PROGRAM = "verify";
std::span<const std::string_view> workspace_programs();

// One decision: the canonical workspace path and its programs' digests (lower-case hex).
struct TrustedWorkspace {
    std::string path;
    std::map<std::string, std::string> programs;
    bool operator==(const TrustedWorkspace&) const = default;
};

// What a look at a workspace found: its canonical path, the digest of each workspace
// program present as a regular file, and the decision stored for the path, if any.
struct WorkspaceTrustScan {
    std::string path;
    std::map<std::string, std::string> programs;
    std::optional<TrustedWorkspace> decision;
    bool operator==(const WorkspaceTrustScan&) const = default;

    // Whether any workspace program is present.
    bool has_programs() const { return !programs.empty(); }
    // Present, the workspace trusted, and the program unchanged since.
    bool program_trusted(std::string_view name) const;
    // Present programs that would not run now.
    std::vector<std::string> untrusted_programs() const;
};

// <agent dir>/desktop-workspace-trust.json.
std::filesystem::path trust_store_path(const std::filesystem::path& agent_dir);

// The stored decisions; a missing store holds none. Only a regular file is read, up to 1 MiB.
std::expected<std::vector<TrustedWorkspace>, std::string> load_trust_store(const std::filesystem::path& store);

// SHA-256 (lower-case hex) of a regular file's bytes; nullopt when it is not one or cannot be
// read whole.
std::optional<std::string> file_sha256(const std::filesystem::path& file);

// Looks at `workspace` with the decisions in `store`.
std::expected<WorkspaceTrustScan, std::string> scan_workspace(const std::filesystem::path& workspace,
                                                              const std::filesystem::path& store);

// Records `scan`'s programs as trusted for its path (replacing an older decision) and returns
// the scan with that decision. The store is written atomically, mode 0600.
std::expected<WorkspaceTrustScan, std::string> trust_workspace(WorkspaceTrustScan scan,
                                                               const std::filesystem::path& store);

// Whether an environment variable may hold a secret a workspace program must not see: a name
// in a provider's API-key variable list, or one that (ASCII case ignored) is "API_KEY" or ends
// in "_API_KEY", "_KEY_ID", "_TOKEN", "_SECRET", "_SECRET_KEY", "_ACCESS_KEY" or "_PASSWORD".
bool is_secret_variable(std::string_view name);

// Launch changes that remove every secret variable of this process's environment.
std::vector<std::pair<std::string, std::optional<std::string>>> reduced_environment();

}  // namespace desktop
