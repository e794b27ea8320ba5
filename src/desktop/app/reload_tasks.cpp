// The two reload tasks: now, and after the delivery-tracking pause.

#include "desktop/app/desktop_task.hpp"
#include "desktop/app/session_file_stamp.hpp"

namespace desktop {
namespace {

// Runs the whole load and packs it as one message. The live sessions are read after the load, so a
// run that ended meanwhile is not reported as going; without a snapshot the file facts stay empty.
SnapshotLoaded reload(Services& services, bool explicit_refresh, const std::vector<std::string>& also_preview) {
    LoadedSnapshot loaded = load_snapshot_and_credentials(services.snapshot_sources, also_preview);
    std::vector<std::string> live = services.live_runs->sessions();
    SessionFileFacts files;
    if (loaded.snapshot) files = reload_file_facts(*loaded.snapshot, also_preview);
    return SnapshotLoaded{std::move(loaded.snapshot), std::move(loaded.credentials), explicit_refresh, std::move(live),
                          std::move(loaded.session_folds), std::move(files)};
}

}  // namespace

DesktopMessage run_task(const ReloadSnapshotTask& task, Services& services) {
    return reload(services, task.explicit_refresh, task.also_preview);
}

DesktopMessage run_task(const DelayedReloadTask& task, Services& services) {
    // The pause holds up the thread running this task. The reload after it is an automatic one, so
    // typed drafts survive.
    services.sleep(task.delay);
    return reload(services, false, task.also_preview);
}

}  // namespace desktop
