/*
 * Moves a prompt from the composer through a queue to the agent. send_or_queue_prompt checks the
 * prompt, queues it and, when delivery is idle, calls prompt_command, which takes the oldest
 * entry, checks again and hands the prompt to both a task and the delivery record. The second
 * check is needed because credentials and selection can change while a prompt waits. A check
 * returns no value when the prompt may go and the error text when it may not.
 */
#include "desktop/app/prompt_dispatch.hpp"

#include <fmt/format.h>

#include "desktop/app/composer_update.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

constexpr const char* kEmptyMessage = "Message and attachments cannot both be empty";

// The provider and model recorded for a session: its row's, else its preview's.
std::optional<std::pair<std::string, std::string>> recorded_runtime(const DesktopApp& app, const std::string& path) {
    std::optional<std::string> provider;
    std::optional<std::string> model;
    // A row settles the matter even if incomplete: with a provider but no model the answer is
    // empty, and the preview is not consulted.
    if (const SessionRow* row = find_session_row(*app.snapshot, path)) {
        provider = row->provider;
        model = row->model;
    } else if (const SessionConversationPreview* preview = app.preview_of(path)) {
        provider = preview->provider;
        model = preview->model;
    } else {
        return std::nullopt;
    }
    if (!provider || !model || desktop::is_blank(*provider) || desktop::is_blank(*model)) return std::nullopt;
    return std::pair{*provider, *model};
}

std::optional<std::string> queue_check(const DesktopApp& app, const std::optional<std::string>& target,
                                       const std::optional<PromptRoute>& route) {
    // No session means nothing is recorded to check, so the route has to pass the default runtime
    // test instead.
    if (!target) {
        auto ready = require_default_runtime(route, *app.credentials);
        return ready ? std::nullopt : std::optional(ready.error());
    }
    const auto runtime = recorded_runtime(app, *target);
    // A session with an unknown provider or model is let through, since only a known provider can
    // be shown to lack a key.
    if (!runtime || app.credentials->has_credential(runtime->first)) return std::nullopt;
    return fmt::format(
        "The queued session uses {} / {}, but that provider has no usable API key. Update the desktop credentials "
        "before continuing.",
        runtime->first, runtime->second);
}

std::optional<std::string> dispatch_check(const DesktopApp& app, const std::optional<std::string>& target,
                                          const std::optional<PromptRoute>& route) {
    if (!target) {
        auto ready = require_default_runtime(route, *app.credentials);
        return ready ? std::nullopt : std::optional(ready.error());
    }
    // Reads the selected session and not target, so prompt_command has to call select_target
    // first.
    const auto recorded = selected_session_route(app);
    if (!recorded) return std::nullopt;
    if (app.credentials->has_credential(recorded->provider)) return std::nullopt;
    return fmt::format(
        "The selected session uses {} / {}, but that provider has no usable API key. Use \"新会话发送\" or update the "
        "desktop credentials.",
        recorded->provider, recorded->model);
}

void select_target(DesktopApp& app, const std::string& path) {
    app.selected_session = path;
    app.sync_session_name();
}

}  // namespace

std::optional<DesktopTask> send_or_queue_prompt(DesktopApp& app, const std::string& text,
                                                const std::optional<std::string>& target,
                                                const std::optional<PromptRoute>& route) {
    if (desktop::is_blank(text)) {
        show_error(app, kEmptyMessage);
        return std::nullopt;
    }
    if (auto refused = queue_check(app, target, route)) {
        show_error(app, std::move(*refused));
        return std::nullopt;
    }
    // Copied before the drafts are cleared, as text may refer to the chat draft itself.
    app.prompt_queue.push_back(QueuedPrompt{text, target, route});
    app.drafts.chat_prompt.clear();
    app.drafts.attachment_input.clear();
    app.drafts.attachments.clear();
    // With A already waiting and B just added, an idle delivery sends A, and B stays queued.
    const DeliveryTracking& delivery = app.delivery;
    if (!delivery.prompt_in_flight() && !delivery.awaited_prompt() && !delivery.running_session()) {
        return prompt_command(app);
    }
    app.status = StatusLine{"Message queued. It will send after the current run finishes.", false};
    return std::nullopt;
}

std::optional<DesktopTask> prompt_command(DesktopApp& app) {
    if (app.prompt_queue.empty()) return std::nullopt;
    QueuedPrompt prompt = std::move(app.prompt_queue.front());
    app.prompt_queue.pop_front();
    // A prompt queued without a session goes to the one selected by now, if any.
    std::optional<std::string> target = prompt.session ? std::move(prompt.session) : app.selected_session;
    if (target) select_target(app, *target);
    // send_or_queue_prompt queues no blank text, so this covers entries added elsewhere. The
    // selection has already moved by now.
    if (desktop::is_blank(prompt.text)) {
        show_error(app, kEmptyMessage);
        return std::nullopt;
    }
    if (auto refused = dispatch_check(app, target, prompt.route)) {
        // Kept for RetryFailedChatPrompt once the credentials are repaired.
        app.delivery.refuse(QueuedPrompt{std::move(prompt.text), std::move(target), std::move(prompt.route)});
        show_error(app, std::move(*refused));
        return std::nullopt;
    }
    // Without a target the agent is to open a session that has no path yet, which this flag
    // records.
    app.fresh_session_pending = !target;
    app.session_selection_cleared = false;
    // Copies the prompt's fields, because the next statement moves them into the delivery record.
    PromptTask task{prompt.text, target, prompt.route, app.snapshot->context.cwd};
    app.delivery.dispatch(QueuedPrompt{std::move(prompt.text), std::move(target), std::move(prompt.route)});
    return task;
}

}  // namespace desktop
