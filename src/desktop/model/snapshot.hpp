/*
 * Ties the parts of one refresh together in DesktopSnapshot, which owns everything by value.
 * collect_sections takes the index rows and a context, and the finished snapshot keeps that
 * context beside the sections built from it. Two links between parts rest on convention and not on
 * types: a session's path is also its key in the previews map, and workbench systems line up by
 * position with the context's systems. Pointers from the find functions refer into one snapshot
 * and end with it.
 */
#pragma once

// Everything the desktop shows, collected in one pass and replaced whole on every refresh.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/model/context.hpp"
#include "desktop/model/control_plane.hpp"
#include "desktop/model/conversation_preview.hpp"
#include "vault/vault_branch.hpp"
#include "vault/vault_snapshot.hpp"
#include "workspace/artifact.hpp"
#include "workspace/automation.hpp"
#include "workspace/memory_entry.hpp"

namespace session_index {
// A forward declaration is enough because the header only names the row type inside a span
// parameter. Code that builds or walks such a span needs the full definition.
struct SessionIndexRow;
}  // namespace session_index

namespace desktop {

// Used only by reference below, so including this header does not pull in the loader's definition.
struct LoadEnvironment;

struct UsageTelemetry {
    std::uint64_t sampled_sessions = 0;
    std::uint64_t skipped_sessions = 0;
    std::uint64_t assistant_messages = 0;
    std::uint64_t tool_calls = 0;
    std::uint64_t tool_results = 0;
    std::uint64_t input_tokens = 0;
    std::uint64_t output_tokens = 0;
    std::uint64_t cache_read_tokens = 0;
    std::uint64_t cache_write_tokens = 0;
    double total_cost = 0.0;

    // Includes total_cost, which compares as an exact double, so sums that differ only by rounding
    // make two telemetries unequal.
    bool operator==(const UsageTelemetry&) const = default;
};

struct SnapshotStats {
    std::uint64_t total_sessions = 0;
    std::uint64_t total_messages = 0;
    std::uint64_t total_storage_bytes = 0;
    // Empty when no activity time is set, which keeps that case apart from a real time of 0, the
    // epoch itself.
    std::optional<std::int64_t> last_activity_ms;
    UsageTelemetry usage;

    bool operator==(const SnapshotStats&) const = default;
};

struct SessionRow {
    std::string id;
    std::string title;
    std::string cwd;
    std::string path;  // the key of the row
    std::uint64_t message_count = 0;
    // Not optional, unlike SnapshotStats::last_activity_ms, so an unset time here reads as 0.
    std::int64_t last_active_ms = 0;
    std::optional<std::string> agent_profile_id;
    std::optional<std::string> provider;
    std::optional<std::string> model;
    std::string last_active_label;

    bool operator==(const SessionRow&) const = default;
};

struct WorkspaceAggregate {
    std::string cwd;
    std::uint64_t session_count = 0;
    std::uint64_t total_messages = 0;
    std::int64_t last_active_ms = 0;

    bool operator==(const WorkspaceAggregate&) const = default;
};

enum class NetworkState : std::uint8_t { Unknown, Online, Limited, Offline };

enum class RuntimeHeartbeat : std::uint8_t { Healthy, Degraded, Idle, Blocked };

struct RuntimeStatus {
    std::string app_version;
    // Starts as Unknown, whereas heartbeat starts as Healthy, so a default RuntimeStatus already
    // claims a healthy heartbeat before anything has been measured.
    NetworkState network_state = NetworkState::Unknown;
    std::uint64_t active_agent_count = 0;
    std::uint64_t loaded_agent_count = 0;
    std::uint64_t bridge_processes = 0;
    std::uint64_t rpc_processes = 0;
    std::uint64_t desktop_processes = 0;
    std::uint64_t auth_ready_provider_count = 0;
    std::uint64_t total_provider_count = 0;
    RuntimeHeartbeat heartbeat = RuntimeHeartbeat::Healthy;
    std::int64_t checked_at_ms = 0;

    // Covers checked_at_ms, so two checks with the same findings at different times are unequal.
    bool operator==(const RuntimeStatus&) const = default;
};

struct WorkbenchMemoryPartition {
    workspace::MemoryEntryKind partition = workspace::MemoryEntryKind::UserProfile;
    std::vector<workspace::MemoryEntry> entries;
    std::uint64_t frozen_count = 0;
    std::optional<std::string> last_ingest_at;

    bool operator==(const WorkbenchMemoryPartition&) const = default;
};

struct ControlWorkbenchSystem {
    std::string system_id;
    std::vector<vault::VaultSnapshot> vault_snapshots;
    std::vector<vault::VaultBranch> vault_branches;
    std::vector<workspace::Artifact> artifacts;
    // A partition stays in the list even when it has no entries, so code may rely on the positions
    // but must not take presence as a sign of content.
    std::vector<WorkbenchMemoryPartition> memory_partitions;  // always seven, in kind order
    std::vector<workspace::Automation> automations;

    bool operator==(const ControlWorkbenchSystem&) const = default;
};

struct ControlWorkbenchSnapshot {
    // Position i here belongs to context.systems[i], so sorting or filtering one list without the
    // other breaks the pairing.
    std::vector<ControlWorkbenchSystem> systems;  // one per context system, same order

    bool operator==(const ControlWorkbenchSnapshot&) const = default;
};

struct DesktopSnapshot {
    SnapshotStats stats;
    // The paths here are the keys of previews. With 15 rows, the last three have no preview, so a
    // lookup must allow for a miss.
    std::vector<SessionRow> sessions;
    // Keyed by session file path; only the first 12 rows get one.
    std::unordered_map<std::string, SessionConversationPreview> previews;
    std::int64_t collected_at_ms = 0;
    RuntimeStatus runtime;
    std::vector<WorkspaceAggregate> workspaces;
    ControlPlaneSnapshot control;
    ControlWorkbenchSnapshot workbench;
    // Held by value, so pointers from find_agent_profile or find_agent_choice on it become invalid
    // once the snapshot is replaced.
    DesktopContext context;

    // Compares the collection time as well, so two refreshes that found the same data still differ
    // when collected_at_ms does.
    bool operator==(const DesktopSnapshot&) const = default;

    // Builds every section from the index rows (most recently modified first) and the
    // context just loaded, which the snapshot keeps. Never fails. Defined with the
    // section collector (desktop/snapshot), which callers link.
    static DesktopSnapshot collect_sections(std::span<const session_index::SessionIndexRow> rows, DesktopContext context,
                                            const LoadEnvironment& env);
};

// First row with this path, or null.
const SessionRow* find_session_row(const DesktopSnapshot& snapshot, std::string_view path);

}  // namespace desktop
