// The two reload tasks: now, and after the delivery-tracking pause.

#include "desktop/app/desktop_task.hpp"

namespace desktop {
namespace {

SnapshotLoaded reload(Services& services, bool explicit_refresh) {
    LoadedSnapshot loaded = load_snapshot_and_credentials(services.snapshot_sources);
    return SnapshotLoaded{std::move(loaded.snapshot), std::move(loaded.credentials), explicit_refresh};
}

}  // namespace

DesktopMessage run_task(const ReloadSnapshotTask& task, Services& services) {
    return reload(services, task.explicit_refresh);
}

DesktopMessage run_task(const DelayedReloadTask& task, Services& services) {
    services.sleep(task.delay);
    return reload(services, false);
}

}  // namespace desktop
