#pragma once

// The display form of a stored session's messages: turns made of display blocks.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace desktop {

// A run of plain message text.
struct TurnParagraph {
    std::string text;

    bool operator==(const TurnParagraph&) const = default;
};

// A labelled remark (thinking, an attached image, an assistant error, an empty reply).
struct TurnNote {
    std::string label;
    std::string content;

    bool operator==(const TurnNote&) const = default;
};

// Preformatted text with an optional caption.
struct TurnCode {
    std::optional<std::string> label;
    std::string content;

    bool operator==(const TurnCode&) const = default;
};

struct TurnBlock : std::variant<TurnParagraph, TurnNote, TurnCode> {
    using Variant = std::variant<TurnParagraph, TurnNote, TurnCode>;
    using Variant::Variant;

    const Variant& variant() const { return *this; }
};

// The text of one block: a paragraph's text; a note's label, a space and its content; a code
// block's label, a space and its content (the content alone without a label).
std::string turn_block_text(const TurnBlock& block);

struct ConversationTurnPreview {
    std::string role_label;
    std::string body;
    std::vector<TurnBlock> blocks;
    std::string timestamp_label;
    bool chat_visible = false;

    bool operator==(const ConversationTurnPreview&) const = default;
};

struct SessionConversationPreview {
    std::optional<std::string> provider;
    std::optional<std::string> model;
    std::optional<std::string> parent_session;
    std::vector<ConversationTurnPreview> turns;  // oldest first
    std::uint64_t user_turns = 0;
    std::uint64_t assistant_turns = 0;
    std::uint64_t tool_turns = 0;

    bool operator==(const SessionConversationPreview&) const = default;
};

}  // namespace desktop
