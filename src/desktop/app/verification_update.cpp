#include "desktop/app/verification_update.hpp"

#include "desktop/model/snapshot.hpp"

namespace desktop {

namespace {

UpdateResult load_verification(DesktopApp& app) {
    app.verification_loading = true;
    app.verification_error.reset();
    return VerifyRecommendationTask{app.snapshot->context.cwd};
}

}  // namespace

UpdateResult start_verification(DesktopApp& app) {
    if (!app.verification_loading) return load_verification(app);
    app.verification_rerun_pending = true;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, RequestVerificationRecommendation) {
    if (app.verification_loading) return std::nullopt;
    return load_verification(app);
}

UpdateResult handle(DesktopApp& app, VerificationRecommendationLoaded message) {
    app.verification_loading = false;
    if (message.result) {
        app.verification = std::move(*message.result);
        app.verification_error.reset();
    } else {
        app.verification.reset();
        app.verification_error = std::move(message.result.error());
    }
    if (!app.verification_rerun_pending) return std::nullopt;
    // The workspace may have changed since the helper started; the answer just stored stays
    // shown while the next one loads.
    app.verification_rerun_pending = false;
    app.verification_loading = true;
    return VerifyRecommendationTask{app.snapshot->context.cwd};
}

}  // namespace desktop
