/*
 * Handles the rename and new-session messages. Both requests share one in-flight flag, so while
 * either task runs, a further request of either kind is dropped. Each finished handler clears that
 * flag before it looks at the result; success then shows the task's text and starts a reload,
 * while failure shows the error and stops there.
 */
#include "desktop/app/session_command_update.hpp"

#include "desktop/app/composer_update.hpp"
#include "desktop/app/refresh_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateSessionName message) {
    app.drafts.session_name_draft = std::move(message.text);
    return std::nullopt;
}

UpdateResult handle(DesktopApp& app, SaveSessionName) {
    if (app.session_command_in_flight) return std::nullopt;
    const std::string_view name = desktop::trim(app.drafts.session_name_draft);
    if (name.empty()) {
        show_error(app, "Session name cannot be empty");
        return std::nullopt;
    }
    app.session_command_in_flight = true;
    // The trimmed name is a view into the draft, so the task gets its own copy and later edits
    // cannot change it.
    return RenameSessionTask{std::string(name), app.selected_session, app.snapshot->context.cwd};
}

UpdateResult handle(DesktopApp& app, SessionNameFinished message) {
    app.session_command_in_flight = false;
    if (!message.result) {
        show_error(app, std::move(message.result.error()));
        return std::nullopt;
    }
    show_text(app, std::move(*message.result));
    return start_reload(app);
}

UpdateResult handle(DesktopApp& app, CreateFreshSession) {
    if (app.session_command_in_flight) return std::nullopt;
    std::optional<PromptRoute> route;
    // A route is worked out and checked only without a selected session; otherwise the task gets
    // an empty route.
    if (!app.selected_session) {
        route = effective_route(app);
        if (auto ready = require_default_runtime(route, *app.credentials); !ready) {
            show_error(app, std::move(ready.error()));
            return std::nullopt;
        }
    }
    // Set after the runtime check, so its early return leaves no flag behind.
    app.fresh_session_pending = true;
    app.session_command_in_flight = true;
    app.session_selection_cleared = false;
    return NewSessionTask{app.selected_session, std::move(route), app.snapshot->context.cwd};
}

UpdateResult handle(DesktopApp& app, FreshSessionFinished message) {
    app.session_command_in_flight = false;
    if (!message.result) {
        app.fresh_session_pending = false;
        show_error(app, std::move(message.result.error()));
        return std::nullopt;
    }
    app.sync_session_name();
    show_text(app, std::move(*message.result));
    return start_reload(app);
}

}  // namespace desktop
