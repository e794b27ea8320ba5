#include "desktop/app/snapshot_loaded_steps.hpp"

#include "desktop/model/snapshot.hpp"

namespace desktop {

UpdateResult continue_after_reload(DesktopApp& app) {
    app.fresh_session_pending = false;
    app.sync_session_name();
    app.verification_loading = true;
    app.verification_error.reset();
    return VerifyRecommendationTask{app.snapshot->context.cwd};
}

}  // namespace desktop
