// Until the section collector is linked in: session rows straight from the index rows.

#include "desktop/app/snapshot_load.hpp"

#include "desktop/context/context_loader.hpp"
#include "session_access/preview.hpp"
#include "session/wall_clock.hpp"

namespace desktop {
namespace {

// Rows and context arrive by value so their strings can be moved into the snapshot. The heartbeat
// is set to Healthy without any probe, and sections not filled here keep what default_snapshot
// gave them.
DesktopSnapshot interim_sections(std::vector<session_index::SessionIndexRow> rows, DesktopContext context) {
    DesktopSnapshot snapshot = default_snapshot(session::system_now_ms());
    snapshot.runtime.heartbeat = RuntimeHeartbeat::Healthy;
    for (session_index::SessionIndexRow& row : rows) {
        SessionRow session;
        session.id = row.id;
        session.title = row.name.value_or(row.id);
        session.cwd = row.cwd;
        session.message_count = row.message_count;
        session.last_active_ms = row.last_modified_ms;
        // A header that cannot be read does not drop the row: the session is still listed, with
        // profile, provider and model left at their defaults.
        auto route = session_access::read_session_header(std::filesystem::path(row.path));
        if (route) {
            session.agent_profile_id = route->agent_profile;
            session.provider = route->provider;
            session.model = route->model_id;
        }
        // Moved last, since the header read above still needs the path.
        session.path = std::move(row.path);
        snapshot.stats.total_messages += row.message_count;
        snapshot.sessions.push_back(std::move(session));
    }
    snapshot.stats.total_sessions = snapshot.sessions.size();
    snapshot.context = std::move(context);
    return snapshot;
}

}  // namespace

SnapshotSources standard_snapshot_sources() { return {[] { return load_desktop_context(); }, interim_sections}; }

}  // namespace desktop
