/*
 * Flattens a conversation preview into one lower-case string, ready for the word search that picks
 * a task status.
 */
#include "desktop/control_plane/thread_text.hpp"

#include "text/ascii_case.hpp"

#include <variant>

namespace desktop::control_plane {

std::string turn_content(const ConversationTurnPreview& turn) {
    // The body is used when a turn has no blocks; otherwise the blocks replace it, joined by line
    // feeds.
    if (turn.blocks.empty()) return turn.body;
    std::string out;
    for (std::size_t i = 0; i < turn.blocks.size(); ++i) {
        if (i > 0) out.push_back('\n');
        out += turn_block_text(turn.blocks[i]);
    }
    return out;
}

std::string thread_text(const SessionConversationPreview& preview) {
    std::string out;
    for (std::size_t i = 0; i < preview.turns.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out += preview.turns[i].role_label;
        out.push_back(' ');
        out += turn_content(preview.turns[i]);
    }
    return text::ascii_lower(out);
}

}  // namespace desktop::control_plane
