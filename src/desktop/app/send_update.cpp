#include "desktop/app/send_update.hpp"

#include "desktop/app/attachment_prompt.hpp"
#include "desktop/app/composer_update.hpp"
#include "desktop/app/delivery_reading.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/app/prompt_dispatch.hpp"
#include "desktop/app/refresh_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"

namespace desktop {
namespace {

void forget_awaited(DesktopApp& app) {
    app.awaited_prompt.reset();
    app.awaited_session_path.reset();
    app.awaited_session_id.reset();
    app.running_session.reset();
    app.awaited_reload_count = 0;
}

}  // namespace

UpdateResult handle(DesktopApp& app, SendChatPrompt) {
    auto text = build_attachment_prompt(desktop::trim(app.drafts.chat_prompt), app.drafts.attachments);
    if (!text) {
        show_error(app, std::move(text.error()));
        return std::nullopt;
    }
    if (desktop::is_blank(*text)) {
        show_error(app, "Message and attachments cannot both be empty");
        return std::nullopt;
    }
    const std::optional<std::string> target = app.selected_session;
    const std::optional<PromptRoute> route = target ? std::nullopt : effective_route(app);
    return send_or_queue_prompt(app, *text, target, route);
}

UpdateResult handle(DesktopApp& app, RetryFailedChatPrompt) {
    auto text = failed_prompt_text(app);
    if (!text) {
        show_error(app, "There is no failed prompt ready to retry");
        return std::nullopt;
    }
    const auto target = app.failed_prompt_session;
    const auto route = app.failed_prompt_route;
    return send_or_queue_prompt(app, *text, target, route);
}

UpdateResult handle(DesktopApp& app, RetryUnansweredChatPrompt) {
    auto text = unanswered_turn_text(app);
    if (!text) {
        show_error(app, "The selected thread has no unanswered user turn to retry");
        return std::nullopt;
    }
    auto route = selected_session_route(app);
    if (!route) route = effective_route(app);
    if (auto ready = require_default_runtime(route, *app.credentials); !ready) {
        show_error(app, std::move(ready.error()));
        return std::nullopt;
    }
    app.selected_session.reset();
    app.sync_session_name();
    return send_or_queue_prompt(app, *text, std::nullopt, route);
}

UpdateResult handle(DesktopApp& app, ChatPromptFinished message) {
    app.prompt_in_flight = false;
    if (!message.result) {
        forget_awaited(app);
        app.delivery_state = DeliveryState::NeedsRetry;
        app.fresh_session_pending = false;
        // The failed prompt stays ready for RetryFailedChatPrompt; the queue waits for the next reload.
        show_error(app, std::move(message.result.error()));
        return std::nullopt;
    }
    RpcPromptAccepted& accepted = *message.result;
    app.running_session.reset();
    app.failed_prompt.reset();
    app.failed_prompt_session.reset();
    app.failed_prompt_route.reset();
    app.awaited_session_path = accepted.session_path;
    app.awaited_session_id = accepted.session_id;
    app.delivery_state = DeliveryState::Accepted;
    app.fresh_session_pending = false;
    if (accepted.session_path) {
        for (QueuedPrompt& queued : app.prompt_queue)
            if (!queued.session) queued.session = accepted.session_path;
        app.selected_session = accepted.session_path;
        app.sync_session_name();
    }
    show_text(app, prompt_accepted_text(accepted.created_new_session));
    return start_reload(app);
}

}  // namespace desktop
