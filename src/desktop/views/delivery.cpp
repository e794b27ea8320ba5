/*
 * Turns the delivery state of a prompt into labels and bubbles for the thread on screen. The short
 * label overload fetches the transcript facts and passes them to the long one, which weighs a
 * prompt in flight first, then an awaited prompt, then those facts. The queue helpers share one
 * session test: counting drives its own cursor through the same function that callers use to fetch
 * prompts one at a time.
 */
#include "desktop/views/delivery.hpp"

#include "desktop/app/routes.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/views/kit.hpp"

namespace desktop::views {
namespace {

using M = DesktopMessage;

// Idle and AwaitingWrite leave the switch and share the text after it, so an idle phase also reads
// "Awaiting write".
std::string phase_label(const DesktopApp& app, DeliveryState phase) {
    switch (phase) {
        case DeliveryState::Dispatching: return app.localized("Dispatching", "正在派发");
        case DeliveryState::Accepted: return app.localized("Accepted", "已接受");
        case DeliveryState::Running: return app.localized("Running", "执行中");
        case DeliveryState::NeedsRetry: return app.localized("Needs retry", "需要重试");
        case DeliveryState::Idle:
        case DeliveryState::AwaitingWrite: break;
    }
    return app.localized("Awaiting write", "等待写入");
}

Element bubble_header(std::string_view role, std::string_view meta) {
    return ui::row<M>(kit_text(std::string(role), 10, 1.3f, label_text_color()),
                      kit_text(std::string(meta), 10, 1.3f, muted_text_color()))
        .spacing(10)
        .align_y(ui::Alignment::Center);
}

Element bubble_body(std::string_view content, ui::Color color) {
    return kit_text(std::string(content), 14, 1.5f, color).width(ui::Fill);
}

}  // namespace

std::string delivery_state_label(const DesktopApp& app, const std::optional<TranscriptFacts>& transcript) {
    if (app.delivery.prompt_in_flight()) return app.localized("Dispatching", "正在派发");
    // The phase describes one awaited prompt, so it is shown just for the session that prompt went
    // to. With another session selected, the transcript facts decide.
    if (app.delivery.awaited_prompt() && app.delivery.awaited_session_path() == app.selected_session) {
        return phase_label(app, app.delivery.phase());
    }
    if (transcript) {
        // Tested before `awaits_reply`: a transcript with both flags set reads "Needs retry", not
        // "Running".
        if (transcript->assistant_error) return app.localized("Needs retry", "需要重试");
        if (transcript->awaits_reply) return app.localized("Running", "执行中");
    }
    return app.localized("Live", "实时");
}

std::string delivery_state_label(const DesktopApp& app) {
    return delivery_state_label(app, app.transcript_facts());
}

Element pending_user_bubble(const DesktopApp& app, std::string_view prompt, std::string_view state_label) {
    Element body = ui::column<M>(bubble_header(app.localized("You · pending", "你 · 发送中"), state_label),
                                 bubble_body(prompt, primary_text_color()))
                       .spacing(5);
    Element bubble = ui::container<M>(std::move(body)).style(ui::BubbleStyle{0}).padding({10, 14}).max_width(760);
    // The bubble is capped in width, so this full-width wrapper is what gives it room to sit at
    // the right edge.
    return ui::container<M>(std::move(bubble)).width(ui::Fill).align_x(ui::Alignment::End);
}

Element pending_reply_bubble(const DesktopApp& app, std::string_view note) {
    Element body = ui::column<M>(bubble_header(app.localized("varnock · pending", "varnock · 回复中"),
                                               app.localized("Now", "刚刚")),
                                 bubble_body(note, muted_text_color()))
                       .spacing(5);
    return ui::container<M>(std::move(body)).style(ui::BubbleStyle{2}).padding({10, 14});
}

const QueuedPrompt* next_pending_prompt(PendingPromptCursor& cursor, const DesktopApp& app) {
    while (cursor.next != cursor.end) {
        // The cursor moves on before the test, so it already stands past a returned prompt and the
        // next call resumes behind it. Inserting into the deque between calls invalidates both
        // iterators.
        const QueuedPrompt& prompt = *cursor.next++;
        if (prompt.session == app.selected_session) return &prompt;
    }
    return nullptr;
}

std::size_t count_pending_prompts(const std::deque<QueuedPrompt>& queue, const DesktopApp& app) {
    std::size_t count = 0;
    // A fresh cursor leaves the caller's own untouched. Queued sessions A, B, A with A selected
    // give 2.
    PendingPromptCursor cursor(queue);
    while (next_pending_prompt(cursor, app) != nullptr) ++count;
    return count;
}

}  // namespace desktop::views
