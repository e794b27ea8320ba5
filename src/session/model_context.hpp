#pragma once

// Stored messages in the form handed to a model as context. The four model-level
// roles are copied; shell commands and summaries become user texts that say what
// happened. Nothing here reads or writes a file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "session/content_block.hpp"
#include "session/session_entry.hpp"
#include "session/session_message.hpp"
#include "session/wall_clock.hpp"

namespace session {

struct ModelUserMessage {
    UserContent content;
    std::int64_t timestamp = 0;
    bool operator==(const ModelUserMessage&) const = default;
};

struct ModelToolResultMessage {
    std::string tool_call_id;
    std::string tool_name;
    std::vector<ContentBlock> content;
    std::optional<nlohmann::json> details;
    bool is_error = false;
    std::int64_t timestamp = 0;
    bool operator==(const ModelToolResultMessage&) const = default;
};

struct ModelCustomMessage {
    std::string custom_type;
    std::string content;
    bool display = false;
    std::optional<nlohmann::json> details;
    std::int64_t timestamp = 0;
    bool operator==(const ModelCustomMessage&) const = default;
};

// user, assistant, toolResult, custom; the two large kinds sit behind one owned
// pointer each (never null) so the message stays small. Owns everything it holds.
struct ModelMessage : std::variant<ModelUserMessage, std::unique_ptr<AssistantMessage>,
                                   std::unique_ptr<ModelToolResultMessage>, ModelCustomMessage> {
    using Variant = std::variant<ModelUserMessage, std::unique_ptr<AssistantMessage>,
                                 std::unique_ptr<ModelToolResultMessage>, ModelCustomMessage>;
    using Variant::Variant;

    const Variant& variant() const { return *this; }
    // "user", "assistant", "toolResult" or "custom".
    std::string_view role() const;
    std::int64_t timestamp() const;

    const ModelUserMessage* user() const { return std::get_if<ModelUserMessage>(this); }
    const AssistantMessage* assistant() const;
    const ModelToolResultMessage* tool_result() const;
    const ModelCustomMessage* custom() const { return std::get_if<ModelCustomMessage>(this); }
};

// Appends what `entry` contributes to the model context: a message entry its converted
// message (if any), a branch_summary entry its summary text, other kinds nothing.
// Never fails.
void push_context_messages(const SessionEntry& entry, std::vector<ModelMessage>& out, const WallClock& now);
void push_context_messages(const SessionEntry& entry, std::vector<ModelMessage>& out);

// The user text of a shell command record (see to_model_message).
std::string bash_execution_context_text(const BashExecutionMessage& m);

}  // namespace session
