/*
 * Answers questions about the selected chat thread by reading the app state and turn lists it is
 * given, changing neither. The route lookup starts from the selected row, so it has no answer when
 * the selected path matches no row, whatever the transcript holds. The two turn searches walk from
 * newest to oldest and rest on the role tests, which compare display labels in English and
 * Chinese. Returned pointers refer into the snapshot or the vector passed in, so they must not
 * outlive it.
 */
#include "desktop/views/chat_state.hpp"

#include <algorithm>
#include <ranges>

#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"

namespace desktop::views {
namespace {

// Presence decides, not content: a blank row value still hides a good transcript value, and the
// route then counts as not recorded.
std::optional<std::string> recorded(const std::optional<std::string>& row_value,
                                    const std::optional<std::string>& preview_value) {
    if (row_value) return row_value;
    return preview_value;
}

std::string block_text(const TurnBlock& block) {
    return std::visit(
        [](const auto& b) -> std::string {
            using B = std::remove_cvref_t<decltype(b)>;
            if constexpr (std::is_same_v<B, TurnParagraph>) {
                return b.text;
            } else if constexpr (std::is_same_v<B, TurnNote>) {
                return b.label + " " + b.content;
            } else {
                // The remaining block kind has an optional label; without one the content stands
                // alone, with no leading space.
                return b.label ? *b.label + " " + b.content : b.content;
            }
        },
        block.variant());
}

}  // namespace

const SessionRow* selected_row(const DesktopApp& app) {
    if (!app.selected_session) return nullptr;
    const auto& rows = app.snapshot->sessions;
    auto it = std::ranges::find(rows, *app.selected_session, &SessionRow::path);
    return it == rows.end() ? nullptr : &*it;
}

std::optional<PromptRoute> session_route(const DesktopApp& app) {
    const SessionRow* row = selected_row(app);
    if (row == nullptr) return std::nullopt;
    // Gives both conditionals below an empty value to yield when no transcript is loaded.
    const std::optional<std::string> none;
    const auto& preview_provider = app.transcript ? app.transcript->provider : none;
    const auto& preview_model = app.transcript ? app.transcript->model : none;
    const auto provider = recorded(row->provider, preview_provider);
    const auto model = recorded(row->model, preview_model);
    if (!provider || !model || desktop::is_blank(*provider) || desktop::is_blank(*model)) return std::nullopt;
    // Only a missing profile id becomes "main"; a present one is passed on unchanged.
    return PromptRoute{row->agent_profile_id.value_or("main"), std::string(desktop::trim(*provider)),
                       std::string(desktop::trim(*model))};
}

bool is_user_turn(const ConversationTurnPreview& turn) {
    return turn.role_label == "You" || turn.role_label == "你";
}

bool is_assistant_turn(const ConversationTurnPreview& turn) {
    return turn.role_label == "Assistant" || turn.role_label == "助手";
}

const ConversationTurnPreview* last_user_turn(const std::vector<ConversationTurnPreview>& turns) {
    for (const ConversationTurnPreview& turn : turns | std::views::reverse) {
        // Hidden turns are skipped before the role tests, so a hidden assistant turn does not
        // count as an answer.
        if (!turn.chat_visible) continue;
        // A newer visible answer ends the search. Turns of other roles are passed over, so a user
        // turn followed only by those is still returned.
        if (is_assistant_turn(turn)) return nullptr;
        if (is_user_turn(turn)) return &turn;
    }
    return nullptr;
}

std::optional<std::string> assistant_error_text(const std::vector<ConversationTurnPreview>& turns) {
    for (const ConversationTurnPreview& turn : turns | std::views::reverse) {
        // Visibility is not tested here, and assistant turns without an error note do not stop the
        // search. Within one turn the first matching note wins.
        if (!is_assistant_turn(turn)) continue;
        for (const TurnBlock& block : turn.blocks) {
            const auto* note = std::get_if<TurnNote>(&block.variant());
            if (note != nullptr && note->label == "Assistant error") return note->content;
        }
    }
    return std::nullopt;
}

std::string turn_output_text(const ConversationTurnPreview& turn) {
    if (turn.blocks.empty()) return turn.body;
    std::string out;
    for (std::size_t i = 0; i < turn.blocks.size(); ++i) {
        if (i > 0) out += "\n\n";
        out += block_text(turn.blocks[i]);
    }
    return out;
}

bool same_target(const std::optional<std::string>& target, const std::optional<std::string>& selected) {
    // The presence test comes first, so both sides hold a value whenever they are dereferenced.
    return target.has_value() == selected.has_value() && (!target || *target == *selected);
}

}  // namespace desktop::views
