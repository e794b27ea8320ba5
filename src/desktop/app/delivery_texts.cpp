/*
 * Builds the short texts shown after a prompt is sent and picks the turns and errors they rest on.
 * The turn readers take a list ordered from oldest to newest and walk it backwards, so the newest
 * match wins.
 */
#include "desktop/app/delivery_texts.hpp"

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/snapshot/turn_blocks.hpp"

namespace desktop {

std::string prompt_accepted_text(bool created_new_session) {
    return created_new_session ? "Prompt accepted. The new session is now selected and running."
                               : "Prompt accepted. The selected session is now running and you can keep sending.";
}

// Starts with a space so that it can follow a sentence directly.
std::string session_id_line(const DesktopApp& app, std::string_view session_id) {
    return fmt::format(" {} {}", app.localized("Session ID:", "会话 ID："), desktop::truncate_middle(session_id, 18));
}

// The pointer refers into turns and is valid only while that vector is unchanged. For user, tool
// it gives the user turn; for user, assistant it gives null.
const ConversationTurnPreview* last_user_turn(const std::vector<ConversationTurnPreview>& turns) {
    for (auto it = turns.rbegin(); it != turns.rend(); ++it) {
        if (!it->chat_visible) continue;
        if (is_assistant_turn(*it)) return nullptr;
        if (is_user_turn(*it)) return &*it;
    }
    return nullptr;
}

std::optional<std::string> assistant_error_note(const ConversationTurnPreview& turn) {
    for (const TurnBlock& block : turn.blocks)
        if (const auto* note = std::get_if<TurnNote>(&block.variant()); note && note->label == "Assistant error")
            return note->content;
    return std::nullopt;
}

// Searches past user turns, so an error from an earlier exchange counts here.
std::optional<std::string> assistant_error_text(const std::vector<ConversationTurnPreview>& turns) {
    for (auto it = turns.rbegin(); it != turns.rend(); ++it)
        if (is_assistant_turn(*it))
            if (auto error = assistant_error_note(*it)) return error;
    return std::nullopt;
}

std::optional<std::string> failed_prompt_text(const DesktopApp& app) {
    const QueuedPrompt* failed = app.delivery.failed_prompt();
    if (!failed || desktop::is_blank(failed->text)) return std::nullopt;
    // Keeps a failure of one session from showing under another.
    if (failed->session != app.selected_session) return std::nullopt;
    return failed->text;
}

}  // namespace desktop
