#pragma once

#include "desktop/app/update_result.hpp"

// Refresh requests and the reload that delivers a new snapshot.

namespace desktop {

UpdateResult handle(DesktopApp& app, RequestRefresh message);
UpdateResult handle(DesktopApp& app, SnapshotLoaded message);

// Starts an automatic reload (after a save or a finished task): sets `refreshing` and returns
// the reload task. Unlike RequestRefresh it is not held back by a running reload.
UpdateResult start_reload(DesktopApp& app);

// The drafts after a reload. An explicit refresh takes the new snapshot's drafts, keeping the
// editors' profile and binding while they are listed and the agent lane. An automatic reload
// keeps every field the user changed (one that differs from what the previous snapshot gave)
// and takes the new snapshot's value for the others.
DesktopDrafts refreshed_drafts(const DesktopDrafts& current, const DesktopSnapshot& fresh);
DesktopDrafts carried_drafts(const DesktopDrafts& current, const DesktopSnapshot& previous,
                             const DesktopSnapshot& fresh);

}  // namespace desktop
