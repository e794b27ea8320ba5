#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/model/snapshot.hpp"

// Facts of the Chat thread that several views read: the selected row, the route recorded for
// it, and what its transcript says about the last user turn and assistant errors.

namespace desktop::views {

// The first session row whose path equals the selected session, byte for byte.
const SessionRow* selected_row(const DesktopApp& app);

// The provider and model recorded for the selected session (its row, else its transcript),
// both trimmed; none without a row or when either is blank. The profile is "main" without one.
std::optional<PromptRoute> session_route(const DesktopApp& app);

// Whether a transcript turn is the user's ("You" / "你") or the assistant's.
bool is_user_turn(const ConversationTurnPreview& turn);
bool is_assistant_turn(const ConversationTurnPreview& turn);

// The last chat-visible user turn that no chat-visible assistant turn follows.
const ConversationTurnPreview* last_user_turn(const std::vector<ConversationTurnPreview>& turns);

// The content of the newest "Assistant error" note of any assistant turn.
std::optional<std::string> assistant_error_text(const std::vector<ConversationTurnPreview>& turns);

// The plain text of a turn: its block texts joined by empty lines, else its body.
std::string turn_output_text(const ConversationTurnPreview& turn);

// An awaited or queued prompt's target equals the selection: both absent, or both present and
// equal byte for byte.
bool same_target(const std::optional<std::string>& target, const std::optional<std::string>& selected);

}  // namespace desktop::views
