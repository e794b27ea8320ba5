#pragma once

// How update reads transcripts while it follows a dispatched prompt.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/app_state.hpp"
#include "desktop/model/conversation_preview.hpp"

namespace desktop {

// The listed sessions the search for an awaited prompt reads.
inline constexpr std::size_t kAwaitedSearchRows = 16;

// The plain text of a turn: its paragraphs joined by empty lines, else its body.
std::string turn_text(const ConversationTurnPreview& turn);

// Whether a user turn of the preview holds the prompt (white space at the ends ignored).
bool transcript_has_user_text(const SessionConversationPreview& preview, std::string_view prompt);

// The content of an "Assistant error" note of an assistant turn that comes after the last
// user turn; an error of an earlier exchange does not count.
std::optional<std::string> assistant_error_after_last_user_turn(const std::vector<ConversationTurnPreview>& turns);

// The text of the selected transcript's unanswered last user turn, when it is not blank.
std::optional<std::string> unanswered_turn_text(const DesktopApp& app);

// Whether the session's transcript, read afresh, shows the prompt as a user turn.
bool prompt_visible_in_transcript(const DesktopApp& app, const std::optional<std::string>& path,
                                  std::string_view prompt);

// The first of the first kAwaitedSearchRows listed sessions whose transcript shows the prompt.
std::optional<std::string> awaiting_prompt_preview(const DesktopApp& app, std::string_view prompt);

}  // namespace desktop
