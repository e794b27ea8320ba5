/*
 * Reduces a transcript to three flags, two from the user turn last_user_turn finds and one from a
 * separate search for an assistant error.
 */
#include "desktop/app/transcript_facts.hpp"

#include "desktop/app/delivery_texts.hpp"
#include "desktop/common/text.hpp"
#include "desktop/snapshot/turn_blocks.hpp"

namespace desktop {

TranscriptFacts read_transcript_facts(const SessionConversationPreview& transcript) {
    TranscriptFacts facts;
    // Without such a turn both reply flags stay false.
    if (const ConversationTurnPreview* turn = last_user_turn(transcript.turns)) {
        facts.awaits_reply = true;
        facts.unanswered_text = !desktop::is_blank(turn_output_text(*turn));
    }
    facts.assistant_error = assistant_error_text(transcript.turns).has_value();
    return facts;
}

}  // namespace desktop
