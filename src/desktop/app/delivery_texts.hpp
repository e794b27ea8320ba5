#pragma once

// The texts and transcript readings that follow a dispatched prompt in the Chat tab.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/app_state.hpp"
#include "desktop/model/conversation_preview.hpp"

namespace desktop {

// The Chat tab's answer to an accepted prompt.
std::string prompt_accepted_text(bool created_new_session);

// " Session ID: {id}" (" 会话 ID：{id}" in Chinese) with the id shortened to 18 characters.
std::string session_id_line(const DesktopApp& app, std::string_view session_id);

// The last visible user turn when no visible assistant turn follows it (tool turns are
// passed over); none otherwise.
const ConversationTurnPreview* last_user_turn(const std::vector<ConversationTurnPreview>& turns);

// The content of the turn's first "Assistant error" note.
std::optional<std::string> assistant_error_note(const ConversationTurnPreview& turn);

// The content of the newest "Assistant error" note of any assistant turn.
std::optional<std::string> assistant_error_text(const std::vector<ConversationTurnPreview>& turns);

// The failed prompt's text when it is not blank and belongs to the selection (both absent
// or equal).
std::optional<std::string> failed_prompt_text(const DesktopApp& app);

}  // namespace desktop
