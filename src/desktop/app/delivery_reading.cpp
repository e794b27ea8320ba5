/*
 * Reads transcripts to find out whether a dispatched prompt has arrived and whether it was
 * answered or failed. Turn scans run from the newest turn back, while the search across sessions
 * follows the list order and is capped. Nothing here changes the state.
 */
#include "desktop/app/delivery_reading.hpp"

#include <algorithm>
#include <span>

#include "desktop/app/delivery_texts.hpp"
#include "desktop/common/text.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/snapshot/turn_blocks.hpp"

namespace desktop {

// Blocks other than paragraphs are skipped: "a", a note and "b" give "a", an empty line and "b".
// Without paragraph text the body is returned.
std::string turn_text(const ConversationTurnPreview& turn) {
    std::string out;
    for (const TurnBlock& block : turn.blocks) {
        const auto* paragraph = std::get_if<TurnParagraph>(&block.variant());
        if (!paragraph) continue;
        if (!out.empty()) out += "\n\n";
        out += paragraph->text;
    }
    return out.empty() ? turn.body : out;
}

bool transcript_has_user_text(const SessionConversationPreview& preview, std::string_view prompt) {
    // The explicit span selects the overload that works on bare turns.
    return transcript_has_user_text(std::span<const ConversationTurnPreview>(preview.turns), prompt);
}

std::optional<std::string> assistant_error_after_last_user_turn(const std::vector<ConversationTurnPreview>& turns) {
    for (auto it = turns.rbegin(); it != turns.rend(); ++it) {
        // A user turn ends the search even if it is not chat visible, unlike in last_user_turn.
        // Assistant turns without an error note are passed over.
        if (is_user_turn(*it)) return std::nullopt;
        if (!is_assistant_turn(*it)) continue;
        if (auto error = assistant_error_note(*it)) return error;
    }
    return std::nullopt;
}

std::optional<std::string> unanswered_turn_text(const DesktopApp& app) {
    const SessionConversationPreview* preview = app.selected_preview();
    if (!preview) return std::nullopt;
    const ConversationTurnPreview* turn = last_user_turn(preview->turns);
    if (!turn) return std::nullopt;
    std::string text = turn_text(*turn);
    if (desktop::is_blank(text)) return std::nullopt;
    return text;
}

bool prompt_visible_in_transcript(const DesktopApp& app, const std::optional<std::string>& path,
                                  std::string_view prompt) {
    const SessionConversationPreview* preview = app.preview_of(path);
    return preview && transcript_has_user_text(*preview, prompt);
}

std::optional<std::string> awaiting_prompt_preview(const DesktopApp& app, std::string_view prompt) {
    const auto& rows = app.snapshot->sessions;
    // With 40 sessions 16 are read, with 3 all of them.
    const std::size_t count = std::min(rows.size(), kAwaitedSearchRows);
    for (std::size_t i = 0; i < count; ++i)
        if (prompt_visible_in_transcript(app, rows[i].path, prompt)) return rows[i].path;
    return std::nullopt;
}

}  // namespace desktop
