/*
 * Turns a save's outcome into a status message and, on success, a reload that waits for one
 * already running.
 */
#include "desktop/app/settings_outcome.hpp"

#include "desktop/app/composer_update.hpp"
#include "desktop/app/refresh_update.hpp"

namespace desktop {

UpdateResult reload_after_save(DesktopApp& app) {
    if (app.refreshing) {
        app.reload_after_save = true;
        return std::nullopt;
    }
    return start_reload(app);
}

UpdateResult outcome_handling(DesktopApp& app, settings::SaveOutcome outcome) {
    if (outcome.is_err()) {
        show_error(app, std::move(outcome.text));
        return std::nullopt;
    }
    show_text(app, std::move(outcome.text));
    return reload_after_save(app);
}

UpdateResult defaults_outcome_handling(DesktopApp& app, settings::SaveOutcome outcome) {
    auto result = outcome_handling(app, std::move(outcome));
    // Copied only after outcome_handling has set the status line; taken earlier, it would hold the
    // previous message.
    app.defaults_feedback = app.status;
    return result;
}

}  // namespace desktop
