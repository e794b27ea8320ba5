#pragma once

// Plain-text renderings of preview turns, used for keyword signals and evidence.

#include <string>
#include <string_view>

#include "text/ascii_case.hpp"
#include "desktop/model/conversation_preview.hpp"

namespace desktop::control_plane {

// The block texts joined with line feeds, or the body when the turn has no blocks.
std::string turn_content(const ConversationTurnPreview& turn);

// Every turn as its role label, a space and its content, joined with single spaces, with
// ASCII letters lower-cased. Empty without turns.
std::string thread_text(const SessionConversationPreview& preview);

}  // namespace desktop::control_plane
