#pragma once

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// The middle of the Chat thread column: the selected session's dialogue as bubbles, a notice
// when it has none to show, or the start panel; under them the prompts still on their way.

namespace desktop::views {

Element view_transcript(const DesktopApp& app);

// One chat-visible turn: user turns right-aligned and at most 780 wide, others left-aligned
// and at most 940 wide.
Element turn_bubble(const ConversationTurnPreview& turn);

}  // namespace desktop::views
