/*
 * Starts snapshot reloads and folds the delivered snapshot into the app state. `refreshing` goes
 * up when a reload task is returned and comes down when its SnapshotLoaded arrives, even one
 * without a snapshot. Both paths then consume `reload_after_save`, which starts one more reload at
 * once. A delivered snapshot is applied in a fixed order: drafts, selection, snapshot, listing,
 * awaited session, and only then the follow-up steps.
 */
#include "desktop/app/refresh_update.hpp"

#include <utility>

#include "desktop/app/followed_sessions.hpp"
#include "desktop/app/session_listing.hpp"
#include "desktop/app/snapshot_loaded_steps.hpp"
#include "desktop/app/transcript_update.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

// The session to show after a reload, chosen against the new list and its lanes.
std::optional<std::string> choose_session(const DesktopApp& app, const DesktopSnapshot& fresh,
                                          const std::optional<std::string>& remembered) {
    const auto& profiles = fresh.context.agent_profiles;
    const std::string& lane = app.drafts.selected_agent_lane;
    auto first_in_lane = [&]() -> std::optional<std::string> {
        for (const SessionRow& row : fresh.sessions)
            if (agent_lane_matches(profiles, row, lane)) return row.path;
        return std::nullopt;
    };
    // While a new session is pending the remembered one is ignored, and an empty lane falls back
    // to the newest list's first row of any lane.
    if (app.fresh_session_pending) {
        if (auto path = first_in_lane()) return path;
        return fresh.sessions.empty() ? std::nullopt : std::optional(fresh.sessions.front().path);
    }
    if (app.session_selection_cleared) return std::nullopt;
    // The remembered session survives only if it is still listed and still in the lane; otherwise
    // the lane's first row replaces it.
    if (remembered) {
        const SessionRow* row = find_session_row(fresh, *remembered);
        if (row && agent_lane_matches(profiles, *row, lane)) return remembered;
    }
    return first_in_lane();
}

}  // namespace

UpdateResult start_reload(DesktopApp& app) {
    app.refreshing = true;
    return ReloadSnapshotTask{.also_preview = followed_sessions(app)};
}

UpdateResult handle(DesktopApp& app, RequestRefresh) {
    if (app.refreshing) return std::nullopt;
    app.refreshing = true;
    return ReloadSnapshotTask{.explicit_refresh = true, .also_preview = followed_sessions(app)};
}

UpdateResult handle(DesktopApp& app, SnapshotLoaded message) {
    if (!message.snapshot) {
        app.refreshing = false;
        if (std::exchange(app.reload_after_save, false)) return start_reload(app);
        return std::nullopt;
    }
    const std::optional<std::string> remembered = app.selected_session;
    const DesktopSnapshot& fresh = *message.snapshot;
    // Must run before `app.snapshot` is replaced, since carrying compares against the old
    // snapshot, and before `choose_session`, which reads the lane from the new drafts.
    app.drafts = message.explicit_refresh ? refreshed_drafts(app.drafts, fresh)
                                          : carried_drafts(app.drafts, *app.snapshot, fresh);
    app.selected_session = choose_session(app, fresh, remembered);
    // `fresh` stays valid after this move, because the snapshot it refers to is now owned by the
    // app.
    app.snapshot = std::move(message.snapshot);
    app.session_listing = std::make_shared<SessionListing>(app.snapshot, std::move(message.session_folds));
    // A load that brought no credentials leaves the previous index in place.
    if (message.credentials) app.credentials = std::move(message.credentials);
    // The awaited session is shown once it is listed or its file exists (as the reload saw it).
    if (const auto& awaited = app.delivery.awaited_session_path(); awaited && find_session_row(*app.snapshot, *awaited)) {
        // Overrides the choice made above, even when the awaited session lies outside the lane.
        app.selected_session = awaited;
    } else if (awaited) {
        const std::optional<SessionFileStamp>* seen = message.files.find(*awaited);
        if (seen && seen->has_value()) app.selected_session = awaited;
    }
    note_reloaded_transcript_source(app, message.files);
    app.normalize_control_system();
    app.refreshing = false;
    // The snapshot just applied may predate a save; the reload after it is the one to show.
    if (std::exchange(app.reload_after_save, false)) return start_reload(app);
    return continue_after_reload(app, message.live_sessions, message.files);
}

}  // namespace desktop
