/*
 * Drives the verification state through a load of two steps: a WorkspaceTrustTask, then a
 * VerifyRecommendationTask if the helper is present and trusted. `verification_loading` stays true
 * across both, and each path that ends a load goes through finish_loading. An answer and an error
 * replace each other, so handling one clears the other.
 */
#include "desktop/app/verification_update.hpp"

#include "desktop/app/verify_task.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

namespace {

// Every load looks at the workspace's trust first; the helper runs only from there.
UpdateResult load_verification(DesktopApp& app) {
    app.verification_loading = true;
    app.verification_error.reset();
    return WorkspaceTrustTask{app.snapshot->context.cwd};
}

// Callers must return this result: with a rerun pending it holds the next task, and dropping it
// would leave `verification_loading` true with nothing running.
UpdateResult finish_loading(DesktopApp& app) {
    app.verification_loading = false;
    if (!app.verification_rerun_pending) return std::nullopt;
    // The workspace may have changed since the helper started; the answer just stored stays
    // shown while the next one loads.
    app.verification_rerun_pending = false;
    app.verification_loading = true;
    return WorkspaceTrustTask{app.snapshot->context.cwd};
}

void fail(DesktopApp& app, std::string text) {
    app.verification.reset();
    app.verification_error = std::move(text);
}

}  // namespace

UpdateResult start_verification(DesktopApp& app) {
    if (!app.verification_loading) return load_verification(app);
    app.verification_rerun_pending = true;
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, RequestVerificationRecommendation) {
    // Unlike start_verification, a request made during a load is dropped, not queued.
    if (app.verification_loading) return std::nullopt;
    return load_verification(app);
}

UpdateResult handle(DesktopApp& app, VerificationRecommendationLoaded message) {
    if (message.result) {
        app.verification = std::move(*message.result);
        app.verification_error.reset();
    } else {
        fail(app, std::move(message.result.error()));
    }
    return finish_loading(app);
}

UpdateResult handle(DesktopApp& app, WorkspaceTrustLoaded message) {
    if (!message.result) {
        fail(app, std::string(VERIFY_TRUST_UNREADABLE) + message.result.error());
        return finish_loading(app);
    }
    WorkspaceTrustScan& scan = app.workspace_trust.emplace(std::move(*message.result));
    // Once the question has been asked, later loads leave it closed, so a dismissal is not undone
    // by the next scan.
    if (!scan.decision && scan.has_programs() && !app.trust_question_asked) {
        app.trust_question_open = true;
        app.trust_question_asked = true;
    }
    const std::string verify(WORKSPACE_VERIFY_PROGRAM);
    const auto digest = scan.programs.find(verify);
    if (digest == scan.programs.end()) {
        fail(app, std::string(VERIFY_MISSING));
        return finish_loading(app);
    }
    // A stored decision that no longer covers the helper gives the "changed" text, no decision the
    // "not trusted yet" text.
    if (!scan.program_trusted(verify)) {
        fail(app, std::string(scan.decision ? VERIFY_CHANGED : VERIFY_NOT_TRUSTED));
        return finish_loading(app);
    }
    // The load goes on, so finish_loading is not called here. The digest travels along for the
    // task to compare with the file again before running it.
    return VerifyRecommendationTask{app.snapshot->context.cwd, digest->second};
}

UpdateResult handle(DesktopApp& app, TrustWorkspace) {
    app.trust_question_open = false;
    app.trust_question_asked = true;
    app.verification_loading = true;
    app.verification_error.reset();
    // `true` asks the task to store the trust as well; its answer then comes through the
    // WorkspaceTrustLoaded handler like any other scan.
    return WorkspaceTrustTask{app.snapshot->context.cwd, true};
}

UpdateResult handle(DesktopApp& app, DismissWorkspaceTrust) {
    app.trust_question_open = false;
    return std::nullopt;
}

}  // namespace desktop
