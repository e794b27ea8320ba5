#include "desktop/app/verification_update.hpp"

#include "desktop/model/snapshot.hpp"

namespace desktop {

UpdateResult handle(DesktopApp& app, RequestVerificationRecommendation) {
    if (app.verification_loading) return std::nullopt;
    app.verification_loading = true;
    app.verification_error.reset();
    return VerifyRecommendationTask{app.snapshot->context.cwd};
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
    return std::nullopt;
}

}  // namespace desktop
