/*
 * Takes a chat prompt from the composer to its accepted or failed end. Without attachments the
 * text goes straight to `send_or_queue_prompt`; with them a task composes it first and
 * ChatPromptComposed picks up the send. `composing_prompt` is set for that time, both to hold back
 * a second send and to remember what the composer held. Both retries use the same sending path,
 * and ChatPromptFinished settles the delivery.
 */
#include "desktop/app/send_update.hpp"

#include <algorithm>
#include <utility>

#include "desktop/app/composer_update.hpp"
#include "desktop/app/delivery_reading.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/app/prompt_dispatch.hpp"
#include "desktop/app/refresh_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"

namespace desktop {

namespace {

constexpr const char* kNothingToSend = "Message and attachments cannot both be empty";

bool composer_was_cleared(const DesktopApp& app) {
    return app.drafts.chat_prompt.empty() && app.drafts.attachment_input.empty() && app.drafts.attachments.empty();
}

// The send cleared the composer; what the user changed while the text was composed stays.
void keep_typed_since_send(DesktopApp& app, const DesktopApp::ComposerAtSend& at_send,
                           DesktopApp::ComposerAtSend typed) {
    // A changed text is put back whole: after sending "hi", a composer that meanwhile reads "hi
    // there" keeps "hi there", not just the added part.
    if (typed.chat_prompt != at_send.chat_prompt) app.drafts.chat_prompt = std::move(typed.chat_prompt);
    if (typed.attachment_input != at_send.attachment_input)
        app.drafts.attachment_input = std::move(typed.attachment_input);
    // Only paths that were not part of the send return, so sent attachments are not offered again.
    for (std::string& path : typed.attachments)
        if (std::ranges::find(at_send.attachments, path) == at_send.attachments.end())
            app.drafts.attachments.push_back(std::move(path));
}

}  // namespace

UpdateResult handle(DesktopApp& app, SendChatPrompt) {
    if (app.composing_prompt) {
        show_error(app, "The last message is still being prepared; try again when it is sent");
        return std::nullopt;
    }
    std::string message(desktop::trim(app.drafts.chat_prompt));
    const std::optional<std::string> target = app.selected_session;
    // A route is worked out only for a new session; a selected one is sent without it.
    const std::optional<PromptRoute> route = target ? std::nullopt : effective_route(app);
    if (!app.drafts.attachments.empty()) {
        // Reading the attachments may take a while: the text is composed by a task.
        app.composing_prompt = DesktopApp::ComposerAtSend{app.drafts.chat_prompt, app.drafts.attachment_input,
                                                          app.drafts.attachments};
        // Target and route travel with the task, so selecting another session while the text is
        // composed does not redirect the message.
        return ComposePromptTask{std::move(message), app.drafts.attachments, target, route};
    }
    if (message.empty()) {
        show_error(app, kNothingToSend);
        return std::nullopt;
    }
    return send_or_queue_prompt(app, message, target, route);
}

UpdateResult handle(DesktopApp& app, ChatPromptComposed message) {
    // Cleared before the checks below, so a failed or blank result also lets the user send again.
    const std::optional<DesktopApp::ComposerAtSend> at_send = std::exchange(app.composing_prompt, std::nullopt);
    if (!message.text) {
        show_error(app, std::move(message.text.error()));
        return std::nullopt;
    }
    if (desktop::is_blank(*message.text)) {
        show_error(app, kNothingToSend);
        return std::nullopt;
    }
    // Must be copied before the send, which may clear the composer.
    DesktopApp::ComposerAtSend typed{app.drafts.chat_prompt, app.drafts.attachment_input, app.drafts.attachments};
    UpdateResult result = send_or_queue_prompt(app, *message.text, message.session, message.route);
    // If the composer was not cleared, the user's text is still there and restoring would add
    // attachments twice.
    if (at_send && composer_was_cleared(app)) keep_typed_since_send(app, *at_send, std::move(typed));
    return result;
}

UpdateResult handle(DesktopApp& app, RetryFailedChatPrompt) {
    auto text = failed_prompt_text(app);
    if (!text) {
        show_error(app, "There is no failed prompt ready to retry");
        return std::nullopt;
    }
    // Relies on `failed_prompt_text` giving a text only while a failed prompt exists. Session and
    // route are copied because sending may change the delivery that `failed` points into.
    const QueuedPrompt* failed = app.delivery.failed_prompt();
    const auto target = failed->session;
    const auto route = failed->route;
    return send_or_queue_prompt(app, *text, target, route);
}

UpdateResult handle(DesktopApp& app, RetryUnansweredChatPrompt) {
    auto text = unanswered_turn_text(app);
    if (!text) {
        show_error(app, "The selected thread has no unanswered user turn to retry");
        return std::nullopt;
    }
    // Must come before the selection is reset: it prefers the selected session's own provider and
    // model, and afterwards would give only the defaults.
    const auto route = credential_route(app);
    if (auto ready = require_default_runtime(route, *app.credentials); !ready) {
        show_error(app, std::move(ready.error()));
        return std::nullopt;
    }
    // The retry runs as a new session. The reset waits until the credentials are confirmed, so an
    // error leaves the selection alone.
    app.selected_session.reset();
    app.sync_session_name();
    return send_or_queue_prompt(app, *text, std::nullopt, route);
}

UpdateResult handle(DesktopApp& app, ChatPromptFinished message) {
    if (!message.result) {
        // `fresh_session_pending` falls on failure as on success; left set, it would make later
        // reloads ignore the remembered selection.
        app.delivery.fail();
        app.fresh_session_pending = false;
        // The failed prompt stays ready for RetryFailedChatPrompt; the queue waits for the next reload.
        show_error(app, std::move(message.result.error()));
        return std::nullopt;
    }
    RpcPromptAccepted& accepted = *message.result;
    app.delivery.accept(accepted);
    app.fresh_session_pending = false;
    if (accepted.session_path) {
        // Prompts queued without a session join the one just accepted; those already bound to a
        // session keep it.
        for (QueuedPrompt& queued : app.prompt_queue)
            if (!queued.session) queued.session = accepted.session_path;
        app.selected_session = accepted.session_path;
        app.sync_session_name();
    }
    show_text(app, prompt_accepted_text(accepted.created_new_session));
    return start_reload(app);
}

}  // namespace desktop
