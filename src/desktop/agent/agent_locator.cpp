/*
 * Finds the agent executable by building an ordered list of candidate paths and taking the first
 * one that exists and may be used. The list comes from candidates, which only composes paths, and
 * locate_agent then tests them against the file system. Candidates near the desktop's own
 * executable are accepted as they are, while those under the workspace also have to pass the
 * workspace trust scan. When nothing is accepted, the error carries the reason a workspace build
 * was passed over, if there was one.
 */
#include "desktop/agent/agent_locator.hpp"

#include <fmt/format.h>

#include "config/paths.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "desktop/common/workspace_trust.hpp"
#include "platform/environment.hpp"
#include "platform/executable.hpp"

namespace desktop::agent {

std::vector<std::filesystem::path> AgentLocator::candidates(const std::filesystem::path& desktop_executable,
                                                            const std::filesystem::path& workspace) {
    const std::filesystem::path dir = desktop_executable.parent_path();
    std::vector<std::filesystem::path> out{dir / "kivo", dir / "kivo.exe"};
    // A root (or an empty folder name) has no parent to look in.
    if (dir.has_relative_path()) {
        // For /opt/app/bin/desktop the folder is /opt/app/bin and the parent /opt/app, which gives
        // /opt/app/Resources/bin/kivo and /opt/app/kivo.
        const std::filesystem::path parent = dir.parent_path();
        out.push_back(parent / "Resources" / "bin" / "kivo");
        out.push_back(parent / "Resources" / "bin" / "kivo.exe");
        out.push_back(parent / "kivo");
        out.push_back(parent / "kivo.exe");
    }
    // These four entries must stay last and stay four: locate_agent tells workspace builds from
    // the rest by their position alone.
    for (const char* build : {"debug", "release"}) {
        out.push_back(workspace / "target" / build / "kivo");
        out.push_back(workspace / "target" / build / "kivo.exe");
    }
    return out;
}

std::expected<AgentLocator::Located, std::string> AgentLocator::locate_agent() const {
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
    const auto all = candidates(executable, workspace);
    // Ten candidates give 6, so indices 6 to 9 are workspace builds; without a parent folder there
    // are six candidates and the result is 2.
    const std::size_t own_count = all.size() - 4;
    std::optional<std::string> passed_over;
    // Filled at the first workspace build that exists and reused for later ones, so a search that
    // ends beside the desktop never reads the trust store.
    std::optional<desktop::WorkspaceTrustScan> scan;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& candidate = all[i];
        // A folder or a FIFO that happens to carry the agent's name is not the agent.
        std::error_code ec;
        // With the error code overload, a path that cannot be examined is skipped like a missing
        // one instead of throwing.
        if (!std::filesystem::is_regular_file(candidate, ec)) continue;
        if (i < own_count) return Located{candidate, false};
        if (!scan) {
            const auto store = trust_store_ ? *trust_store_ : desktop::trust_store_path(config::agent_dir());
            auto scanned = desktop::scan_workspace(workspace, store);
            if (!scanned) {
                passed_over = fmt::format("{} was not used: the workspace trust could not be read ({})",
                                          platform::path_to_utf8(candidate), scanned.error());
                // Only workspace builds are left at this point, and none can be accepted without a
                // scan.
                break;
            }
            scan = std::move(*scanned);
        }
        // The scan is asked by workspace-relative name with forward slashes, such as
        // target/debug/kivo.
        const std::string name = platform::path_to_utf8(candidate.lexically_relative(workspace).generic_string());
        if (scan->program_trusted(name)) return Located{candidate, true};
        // Keeps the reason for the first build refused; a later trusted build still wins over it.
        if (!passed_over) {
            passed_over = !scan->decision
                              ? fmt::format("{} was not used because the workspace {} is not trusted",
                                            platform::path_to_utf8(candidate), scan->path)
                              : fmt::format("{} was not used because it changed since the workspace {} was trusted",
                                            platform::path_to_utf8(candidate), scan->path);
        }
    }
    if (passed_over)
        return std::unexpected(fmt::format("Unable to locate the bundled kivo binary: {}", *passed_over));
    return std::unexpected(std::string("Unable to locate the bundled kivo binary"));
}

// Drops the from_workspace flag, so a caller that launches the program and must treat workspace
// builds differently needs locate_agent.
std::expected<std::filesystem::path, std::string> AgentLocator::locate() const {
    auto found = locate_agent();
    if (!found) return std::unexpected(std::move(found.error()));
    return std::move(found->program);
}

}  // namespace desktop::agent
