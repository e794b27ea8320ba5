/*
 * Builds the window's snapshot in a fixed order: context, session rows, bootstrap sessions, then
 * sections. Rows come from a re-index when the index is stale and otherwise from a plain listing,
 * and are fetched again if bootstrapping saved a session. One CredentialLookup serves both the
 * sections and the credential index. The shorter load_snapshot overloads fill in the standard
 * sources or a new lookup.
 */
#include "config/paths.hpp"
#include "desktop/app/snapshot_load.hpp"

#include "desktop/control_plane/load_guard.hpp"

#include "session/wall_clock.hpp"
#include "session_index/rebuild.hpp"

namespace desktop {

DesktopSnapshot default_snapshot(std::int64_t now_ms) {
    DesktopSnapshot snapshot;
    snapshot.collected_at_ms = now_ms;
    snapshot.runtime.network_state = NetworkState::Unknown;
    snapshot.runtime.heartbeat = RuntimeHeartbeat::Idle;
    snapshot.context.local_bridge.port = 43115;
    GatewayAccessState& gateway = snapshot.context.security.gateway;
    gateway.preset = GatewayPreset::Disabled;
    gateway.health = GatewayHealth::Disabled;
    gateway.bind = "loopback";
    gateway.auth_mode = "token";
    gateway.tailscale_mode = "serve";
    gateway.trusted_proxies = {"127.0.0.1"};
    gateway.effective_endpoint = "Direct provider access";
    gateway.diagnostics = {"Gateway is disabled. Provider traffic stays direct."};
    gateway.checked_at_ms = now_ms;
    return snapshot;
}

DesktopSnapshot load_snapshot(const SnapshotSources& sources) { return load_snapshot(sources, sources.credentials()); }

DesktopSnapshot load_snapshot(const SnapshotSources& sources, const std::shared_ptr<CredentialLookup>& credentials,
                              std::span<const std::string> also_preview) {
    // The control-plane files are written without file locks: loads in this process never overlap.
    const control_plane::SnapshotLoadGuard guard;
    DesktopContext context = sources.load_context();
    const session_index::SessionIndex index = session_index::SessionIndex::in_dir(config::sessions_dir());
    // A re-index hands back the rows it leaves, which saves listing them again.
    std::optional<std::vector<session_index::SessionIndexRow>> rows;
    if (!session_index_is_fresh(index, session::system_now_ms())) {
        // Two tests, since the re-index may fail or may succeed without handing back rows; either
        // way rows stays empty and the listing below runs.
        if (auto reindexed = session_index::reindex_changed(index); reindexed && *reindexed) rows = std::move(**reindexed);
    }
    if (!rows) {
        auto listed = session_index::list_sessions(index);
        // Stops before bootstrapping, which without rows would take every profile as lacking a
        // session. The result is the default snapshot with the loaded context.
        if (!listed) {
            DesktopSnapshot snapshot = default_snapshot(session::system_now_ms());
            snapshot.context = std::move(context);
            return snapshot;
        }
        rows = std::move(*listed);
    }
    // The sessions just saved are missing from rows, so the index is updated again however fresh
    // it was. If both the re-index and the listing fail, the earlier rows are used.
    if (bootstrap_agent_sessions(*rows, context, index)) {
        if (auto reindexed = session_index::reindex_changed(index); reindexed && *reindexed) {
            rows = std::move(**reindexed);
        } else if (auto again = session_index::list_sessions(index)) {
            rows = std::move(*again);
        }
    }
    return sources.collect_sections(std::move(*rows), std::move(context), credentials, also_preview);
}

DesktopSnapshot load_snapshot() { return load_snapshot(standard_snapshot_sources()); }

LoadedSnapshot load_snapshot_and_credentials(const SnapshotSources& sources, std::span<const std::string> also_preview) {
    const auto lookup = sources.credentials();
    auto snapshot = std::make_shared<const DesktopSnapshot>(load_snapshot(sources, lookup, also_preview));
    // Built after the sections have asked the same lookup, so snapshot and index rest on one read
    // of auth.json.
    auto credentials = std::make_shared<const CredentialIndex>(lookup->facts());
    return {std::move(snapshot), std::move(credentials)};
}

}  // namespace desktop
