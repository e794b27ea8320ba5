#pragma once

// Display blocks of a stored message, and reading turns back as text.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "desktop/model/conversation_preview.hpp"
#include "session/content_block.hpp"

namespace desktop {

// The body and block text of a turn that has nothing to show.
inline constexpr std::string_view kNoPreviewableText = "No previewable text in this turn.";

// Which content blocks become display blocks: everything, what the user sees in the chat
// (text and images), or the working output (thinking and tool calls).
enum class BlockSelection { All, Visible, Working };

// The display blocks of `blocks` that `selection` takes, in order: trimmed non-empty text
// (as unlabelled code when `force_code` is set or it looks like code, else a paragraph),
// trimmed non-empty thinking as a "Thinking" note, an image as an "Image" note, a tool
// call as code labelled "Tool call · {name}" holding its pretty arguments.
std::vector<TurnBlock> content_turn_blocks(std::span<const session::ContentBlock> blocks, BlockSelection selection,
                                           bool force_code);

// Exactly one block: the trimmed text as unlabelled code (`as_code`) or a paragraph; a
// blank text gives the paragraph kNoPreviewableText.
std::vector<TurnBlock> text_turn_blocks(std::string_view text, bool as_code);

// Whether a text reads as code or data: after trimming it starts with "{", "[" or three
// backticks, holds three or more line breaks, mentions "schema" in double quotes, or
// contains "Tool call:".
bool looks_like_code(std::string_view text);

// The value with two-space indentation, one member or element per line.
std::string pretty_json(const nlohmann::json& value);

// One text per block: a paragraph's text, "label content" of a note, a code block's
// content ("label content" when it has a label).
std::vector<std::string> turn_block_texts(std::span<const TurnBlock> blocks);

// The block texts joined by empty lines; the body when the turn has no blocks.
std::string turn_output_text(const ConversationTurnPreview& turn);

// Whether a turn is the user's ("You" / "你") or the assistant's ("Assistant" / "助手").
bool is_user_turn(const ConversationTurnPreview& turn);
bool is_assistant_turn(const ConversationTurnPreview& turn);

// Whether a user turn ("You" or "你") holds `prompt` once both have every run of white
// space collapsed to one space and the ends trimmed.
bool transcript_has_user_text(std::span<const ConversationTurnPreview> turns, std::string_view prompt);

}  // namespace desktop
