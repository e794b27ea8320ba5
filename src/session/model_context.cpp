/*
 * Turns stored session entries into the messages a model gets as context. push_context_messages
 * picks the entry kinds that count, to_model_message visits the stored message with Converter, and
 * the chosen overload builds a ModelMessage or gives nothing. Shell runs and summaries have no
 * model role of their own, so they go through user_text. The clock is passed down as a parameter,
 * which lets a caller fix the time.
 */
#include "session/model_context.hpp"

#include <fmt/format.h>

namespace session {

namespace {

constexpr std::string_view kBranchPrefix =
    "The following is a summary of a branch that this conversation came back from:\n\n<summary>\n";
constexpr std::string_view kCompactionPrefix =
    "The conversation history before this point was compacted into the following summary:\n\n<summary>\n";

// The clock is read only when a message lacks its own time, and then once.
std::int64_t time_or_now(const std::optional<std::int64_t>& timestamp, const session::WallClock& now) {
    return timestamp ? *timestamp : now();
}

ModelMessage user_text(std::string text, std::int64_t timestamp) {
    std::vector<ContentBlock> blocks;
    blocks.emplace_back(TextContent{std::move(text), std::nullopt});
    return ModelUserMessage{UserContent(std::move(blocks)), timestamp};
}

// Only a JSON boolean true excludes the command; a missing member, the number 1 or the string
// "true" leaves it in.
bool excluded_from_context(const BashExecutionMessage& m) {
    const auto* flag = m.extra.find("excludeFromContext");
    return flag && flag->is_boolean() && flag->get<bool>();
}

// std::visit needs an overload for each stored message kind, so a new kind needs one here too. The
// clock is held by reference and must outlive the visit.
struct Converter {
    const session::WallClock& now;

    std::optional<ModelMessage> operator()(const UserMessage& m) const {
        return ModelUserMessage{m.content, time_or_now(m.timestamp, now)};
    }
    std::optional<ModelMessage> operator()(const AssistantMessage& m) const {
        return ModelMessage(std::make_unique<AssistantMessage>(m));
    }
    std::optional<ModelMessage> operator()(const ToolResultMessage& m) const {
        return ModelMessage(std::make_unique<ModelToolResultMessage>(ModelToolResultMessage{
            m.tool_call_id, m.tool_name, ContentBlock::clone_list(m.content), m.details, m.is_error,
            time_or_now(m.timestamp, now)}));
    }
    std::optional<ModelMessage> operator()(const CustomMessage& m) const {
        return ModelCustomMessage{m.custom_type, m.content, m.display, m.details, time_or_now(m.timestamp, now)};
    }
    std::optional<ModelMessage> operator()(const BashExecutionMessage& m) const {
        if (excluded_from_context(m)) return std::nullopt;
        return user_text(session::bash_execution_context_text(m), time_or_now(m.timestamp, now));
    }
    // Both summary kinds are stamped with the current time, so converting one twice can give
    // different timestamps.
    std::optional<ModelMessage> operator()(const BranchSummaryMessage& m) const {
        return user_text(fmt::format("{}{}</summary>", kBranchPrefix, m.summary), now());
    }
    std::optional<ModelMessage> operator()(const CompactionSummaryMessage& m) const {
        return user_text(fmt::format("{}{}\n</summary>", kCompactionPrefix, m.summary), now());
    }
};

}  // namespace

// The names follow the order of the variant's alternatives, so the two must change together: index
// 2 is the tool result.
std::string_view ModelMessage::role() const {
    static constexpr std::string_view kRoles[] = {"user", "assistant", "toolResult", "custom"};
    return kRoles[index()];
}

// The last line relies on the three checks before it: what is left must be the custom kind, or
// custom() gives null.
std::int64_t ModelMessage::timestamp() const {
    if (const auto* m = user()) return m->timestamp;
    if (const auto* m = assistant()) return m->timestamp;
    if (const auto* m = tool_result()) return m->timestamp;
    return custom()->timestamp;
}

// Null when another kind is held; otherwise the message keeps ownership and the pointer must not
// outlive it.
const AssistantMessage* ModelMessage::assistant() const {
    const auto* p = std::get_if<std::unique_ptr<AssistantMessage>>(this);
    return p ? p->get() : nullptr;
}

const ModelToolResultMessage* ModelMessage::tool_result() const {
    const auto* p = std::get_if<std::unique_ptr<ModelToolResultMessage>>(this);
    return p ? p->get() : nullptr;
}

std::optional<ModelMessage> SessionMessage::to_model_message(const session::WallClock& now) const {
    return std::visit(Converter{now}, variant());
}

std::optional<ModelMessage> SessionMessage::to_model_message() const {
    return to_model_message(session::WallClock(session::system_now_ms));
}

// Command ls with output "a" and exit code 2 gives the Ran line, the output between two fences, a
// blank line and "Command exited with code 2".
std::string bash_execution_context_text(const BashExecutionMessage& m) {
    std::string text = fmt::format("Ran `{}`\n", m.command);
    if (!m.output.empty()) {
        text += "```\n";
        text += m.output;
        // Puts the closing fence on its own line without doubling a line feed the output already
        // ends with.
        if (m.output.back() != '\n') text += '\n';
        text += "```";
    } else {
        text += "(no output)";
    }
    // Cancellation wins over the exit code, so a cancelled command does not show both.
    if (m.cancelled == true) text += "\n\n(command cancelled)";
    else if (m.exit_code != 0) text += fmt::format("\n\nCommand exited with code {}", m.exit_code);
    if (m.truncated == true && m.full_output_path)
        text += fmt::format("\n\n[Output truncated. Full output: {}]", *m.full_output_path);
    return text;
}

void push_context_messages(const SessionEntry& entry, std::vector<ModelMessage>& out, const WallClock& now) {
    if (const auto* e = std::get_if<MessageEntry>(&entry)) {
        if (auto m = e->message.to_model_message(now)) out.push_back(std::move(*m));
    } else if (const auto* b = std::get_if<BranchSummaryEntry>(&entry)) {
        // Wrapped as a stored message so that the entry shares Converter's wording.
        const SessionMessage summary(BranchSummaryMessage{b->summary, b->from_id});
        if (auto m = summary.to_model_message(now)) out.push_back(std::move(*m));
    }
}

void push_context_messages(const SessionEntry& entry, std::vector<ModelMessage>& out) {
    push_context_messages(entry, out, WallClock(system_now_ms));
}

}  // namespace session
