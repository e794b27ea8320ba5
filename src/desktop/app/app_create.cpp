/*
 * Builds the start state in an order that matters: the snapshot is read before it is moved in,
 * normalizing follows once it is in place, and the working directory is copied before the state
 * itself moves.
 */
#include <utility>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

DesktopApp::Created DesktopApp::create(std::shared_ptr<const DesktopSnapshot> snapshot,
                                       std::shared_ptr<const CredentialIndex> credentials) {
    DesktopApp app;
    app.settings_paths = settings::SettingsPaths::current();
    app.selected_control_system = snapshot->context.active_system_id;
    app.drafts = DesktopDrafts::from_snapshot(*snapshot);
    app.snapshot = std::move(snapshot);
    // A null index becomes an empty one, which keeps `credentials` never null; `snapshot` has no
    // such fallback and must not be null.
    app.credentials = credentials ? std::move(credentials) : std::make_shared<const CredentialIndex>();
    app.normalize_control_system();
    std::string cwd = app.snapshot->context.cwd;
    // Nothing from the workspace runs before its trust is known.
    return Created{std::move(app), WorkspaceTrustTask{std::move(cwd)}};
}

}  // namespace desktop
