/*
 * Checks the typed key, starts the save task and takes in its result. credential_in_flight links
 * the two handlers: it is set when a task is returned and cleared when the result arrives.
 */
#include "desktop/app/credential_update.hpp"

#include "desktop/app/composer_update.hpp"
#include "desktop/app/refresh_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"

namespace desktop {

UpdateResult handle(DesktopApp& app, SaveChatCredential) {
    if (app.credential_in_flight) return std::nullopt;
    const auto route = credential_route(app);
    if (!route) {
        show_error(app, "No provider is selected for credential repair");
        return std::nullopt;
    }
    const std::string_view key = desktop::trim(app.drafts.credential_input);
    if (key.empty()) {
        show_error(app, "API key cannot be empty");
        return std::nullopt;
    }
    // Set only after the checks, since an early return starts no task that would clear it.
    app.credential_in_flight = true;
    return SaveCredentialTask{route->provider, std::string(key)};
}

UpdateResult handle(DesktopApp& app, ChatCredentialFinished message) {
    // Cleared before the result is examined, so a failed save can be tried again; the typed key is
    // kept in that case.
    app.credential_in_flight = false;
    if (!message.result) {
        show_error(app, std::move(message.result.error()));
        return std::nullopt;
    }
    app.drafts.credential_input.clear();
    app.drafts.credential_masked = true;
    show_text(app, std::move(*message.result));
    return start_reload(app);
}

}  // namespace desktop
