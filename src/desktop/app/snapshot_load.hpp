#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "desktop/app/credential_index.hpp"
#include "desktop/app/session_listing.hpp"
#include "desktop/model/snapshot.hpp"
#include "session_index/session_index.hpp"

// Loading the one DesktopSnapshot the window shows: the context, the session index brought up
// to date when stale, one bootstrap session per agent profile that owns none, and the
// sections. A load never fails: a failing step is skipped or makes the snapshot poorer.

namespace desktop {

inline constexpr std::int64_t SESSION_INDEX_FRESH_MS = 30000;

// The steps that other layers provide: the context of this run, the sections collected
// from the listed rows (also previewing the given sessions the first rows leave out), and
// the credential lookup of one load, which the sections ask and the credential index is
// then built from (auth.json is read once per load).
struct SnapshotSources {
    std::function<DesktopContext()> load_context;
    std::function<DesktopSnapshot(std::vector<session_index::SessionIndexRow>, DesktopContext,
                                  const std::shared_ptr<CredentialLookup>&, std::span<const std::string>)>
        collect_sections;
    std::function<std::shared_ptr<CredentialLookup>()> credentials;
};

// DesktopContext::load and DesktopSnapshot::collect_sections.
SnapshotSources standard_snapshot_sources();

// Blocks the calling thread for the whole load; safe on any thread (the index lock orders
// concurrent loads).
DesktopSnapshot load_snapshot(const SnapshotSources& sources);
DesktopSnapshot load_snapshot();
DesktopSnapshot load_snapshot(const SnapshotSources& sources, const std::shared_ptr<CredentialLookup>& credentials,
                              std::span<const std::string> also_preview = {});

// The snapshot and the credential index, as the window takes them.
// The session rows come folded for the session filter, so the window does not fold them.
struct LoadedSnapshot {
    std::shared_ptr<const DesktopSnapshot> snapshot;
    std::shared_ptr<const CredentialIndex> credentials;
    std::shared_ptr<const SessionRowFolds> session_folds;
};
// `also_preview`: sessions to preview besides the first rows.
LoadedSnapshot load_snapshot_and_credentials(const SnapshotSources& sources,
                                             std::span<const std::string> also_preview = {});

// The empty snapshot around nothing: zero counts, empty lists, the loopback bridge port, the
// disabled gateway with its diagnostics, both times `now_ms`.
DesktopSnapshot default_snapshot(std::int64_t now_ms);

// Whether the index is recent enough to list without re-indexing: its last sync lies at most
// 30 000 ms before `now_ms` (and not after it); when no sync time can be read, its file was
// modified at most 30 s before `now_ms` (a future time counts as now). A missing index is
// never fresh.
bool session_index_is_fresh(const session_index::SessionIndex& index, std::int64_t now_ms);

// Saves one empty session (a session_info entry named after the profile) for each agent
// profile whose trimmed, non-blank id no listed session header names. Whether one was saved.
bool bootstrap_agent_sessions(const std::vector<session_index::SessionIndexRow>& rows, const DesktopContext& context,
                              const session_index::SessionIndex& index);

}  // namespace desktop
