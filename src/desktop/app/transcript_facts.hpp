#pragma once

// What the Chat page reads about the selected transcript on every pass, found once per
// transcript rather than by walking its turns on each pass.

#include "desktop/model/conversation_preview.hpp"

namespace desktop {

struct TranscriptFacts {
    // A visible user turn with no visible assistant turn after it (`last_user_turn`).
    bool awaits_reply = false;
    // ... and that turn's output text is not blank.
    bool unanswered_text = false;
    // Some assistant turn holds an "Assistant error" note (`assistant_error_text`).
    bool assistant_error = false;
    bool operator==(const TranscriptFacts&) const = default;
};

TranscriptFacts read_transcript_facts(const SessionConversationPreview& transcript);

}  // namespace desktop
