// Until the context loader and the section collector are linked in: a context of the paths
// and the built-in agent profiles, and session rows straight from the index rows.

#include "desktop/app/snapshot_load.hpp"

#include "config/paths.hpp"
#include "desktop/app/text.hpp"
#include "desktop/app/workspace_paths.hpp"
#include "session/backend/preview.hpp"
#include "session/wall_clock.hpp"
#include "setup_registry/builtin_agent_profiles.hpp"

namespace desktop {
namespace {

DesktopContext interim_context() {
    DesktopContext context;
    const auto cwd = workspace_dir();
    const auto agent = config::agent_dir();
    context.cwd = text::lossy_utf8(cwd.string());
    context.sessions_dir = text::lossy_utf8(config::sessions_dir().string());
    context.global_settings_path = text::lossy_utf8((agent / "settings.json").string());
    context.project_settings_path = text::lossy_utf8((cwd / ".kivo" / "settings.json").string());
    context.global_skills_root = text::lossy_utf8((agent / "skills").string());
    context.project_skills_root = text::lossy_utf8((cwd / ".kivo" / "skills").string());
    context.control_plane_state_path = text::lossy_utf8((agent / "operator-console.json").string());
    context.security.permissions_path = text::lossy_utf8((agent / "extension-permissions.json").string());
    context.security.auth_path = text::lossy_utf8((agent / "auth.json").string());
    context.local_bridge.port = 43115;
    for (const auto& builtin : setup_registry::builtin_agent_profiles()) {
        AgentProfileSummary profile;
        profile.id = builtin.id;
        profile.display_name = builtin.display_name;
        profile.description = builtin.description;
        profile.mode_id = builtin.override_mode ? "override" : "follow_main";
        profile.provider = builtin.provider;
        profile.model = builtin.model;
        profile.skills = builtin.skills;
        profile.prompts = builtin.prompts;
        context.agent_choices.push_back({profile.id, profile.display_name});
        context.agent_profiles.push_back(std::move(profile));
    }
    return context;
}

DesktopSnapshot interim_sections(std::vector<SessionIndexRow> rows, DesktopContext context) {
    DesktopSnapshot snapshot = default_snapshot(session::system_now_ms());
    snapshot.runtime.heartbeat = RuntimeHeartbeat::Healthy;
    for (SessionIndexRow& row : rows) {
        SessionRow session;
        session.id = row.id;
        session.title = row.name.value_or(row.id);
        session.cwd = row.cwd;
        session.message_count = row.message_count;
        session.last_active_ms = row.last_modified_ms;
        auto route = session::read_session_header(std::filesystem::path(row.path));
        if (route) {
            session.agent_profile_id = route->agent_profile;
            session.provider = route->provider;
            session.model = route->model_id;
        }
        session.path = std::move(row.path);
        snapshot.stats.total_messages += row.message_count;
        snapshot.sessions.push_back(std::move(session));
    }
    snapshot.stats.total_sessions = snapshot.sessions.size();
    snapshot.context = std::move(context);
    return snapshot;
}

}  // namespace

SnapshotSources standard_snapshot_sources() { return {interim_context, interim_sections}; }

}  // namespace desktop
