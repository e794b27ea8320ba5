#pragma once

// The chat message held by a message entry, tagged by "role": user, assistant,
// toolResult, custom, bashExecution, branchSummary, compactionSummary.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/record.hpp"
#include "session/content_block.hpp"
#include "session/extra_members.hpp"
#include "session/usage.hpp"
#include "session/wall_clock.hpp"

namespace session {

struct ModelMessage;

struct UserMessage {
    UserContent content;
    std::optional<std::int64_t> timestamp;  // ms since the Unix epoch

    bool operator==(const UserMessage&) const = default;
};

// One assistant turn; its fields stand flat beside "role".
struct AssistantMessage {
    std::vector<ContentBlock> content;
    std::string api;
    std::string provider;
    std::string model;
    Usage usage;
    StopReason stop_reason = StopReason::Stop;
    std::optional<std::string> error_message;
    std::int64_t timestamp = 0;  // required, unlike the other roles

    bool operator==(const AssistantMessage&) const = default;
};

struct ToolResultMessage {
    std::string tool_call_id;
    std::string tool_name;
    std::vector<ContentBlock> content;
    std::optional<nlohmann::json> details;
    bool is_error = false;
    std::optional<std::int64_t> timestamp;

    bool operator==(const ToolResultMessage&) const = default;
};

struct CustomMessage {
    std::string custom_type;
    std::string content;  // plain text only
    bool display = false;
    std::optional<nlohmann::json> details;
    std::optional<std::int64_t> timestamp;

    bool operator==(const CustomMessage&) const = default;
};

// A shell command the user ran; members beyond its own keys are kept in `extra`.
struct BashExecutionMessage {
    std::string command;
    std::string output;
    std::int32_t exit_code = 0;
    std::optional<bool> cancelled;
    std::optional<bool> truncated;
    std::optional<std::string> full_output_path;
    std::optional<std::int64_t> timestamp;
    ExtraMembers extra;

    bool operator==(const BashExecutionMessage&) const = default;
};

struct BranchSummaryMessage {
    std::string summary;
    std::string from_id;

    bool operator==(const BranchSummaryMessage&) const = default;
};

struct CompactionSummaryMessage {
    std::string summary;
    std::uint64_t tokens_before = 0;

    bool operator==(const CompactionSummaryMessage&) const = default;
};

struct SessionMessage
    : std::variant<UserMessage, AssistantMessage, ToolResultMessage, CustomMessage, BashExecutionMessage,
                   BranchSummaryMessage, CompactionSummaryMessage> {
    using Variant = std::variant<UserMessage, AssistantMessage, ToolResultMessage, CustomMessage, BashExecutionMessage,
                                 BranchSummaryMessage, CompactionSummaryMessage>;
    using Variant::Variant;
    SessionMessage() = default;
    explicit SessionMessage(Variant v) : Variant(std::move(v)) {}

    using User = UserMessage;
    using Assistant = AssistantMessage;
    using ToolResult = ToolResultMessage;
    using Custom = CustomMessage;
    using BashExecution = BashExecutionMessage;
    using BranchSummary = BranchSummaryMessage;
    using CompactionSummary = CompactionSummaryMessage;

    const Variant& variant() const { return *this; }
    // The "role" text of this form.
    std::string_view role() const;

    // --- reading: pure, thread-safe, the first problem ends it -------------------------

    // One message value (an object, or the array form with the tag first).
    static std::expected<SessionMessage, json::Error> deserialize(json::ValueRef v);
    // The same into `out`, which is unspecified on failure.
    static std::expected<void, json::Error> deserialize_into(json::ValueRef v, SessionMessage& out);
    // The form's index for a tag value: a role text, or an index below 7.
    static std::expected<std::size_t, json::Error> deserialize_role(json::ValueRef tag);
    static std::optional<std::size_t> role_from_str(std::string_view role);

    // One reader per form; each takes the whole message value and skips "role".
    static std::expected<UserMessage, json::Error> deserialize_user(json::ValueRef v);
    static std::expected<AssistantMessage, json::Error> deserialize_assistant(json::ValueRef v);
    static std::expected<ToolResultMessage, json::Error> deserialize_tool_result(json::ValueRef v);
    static std::expected<CustomMessage, json::Error> deserialize_custom(json::ValueRef v);
    static std::expected<BashExecutionMessage, json::Error> deserialize_bash_execution(json::ValueRef v);
    static std::expected<BranchSummaryMessage, json::Error> deserialize_branch_summary(json::ValueRef v);
    static std::expected<CompactionSummaryMessage, json::Error> deserialize_compaction_summary(json::ValueRef v);

    // Key-to-field lookups (the field's declaration index, or nothing).
    static std::optional<std::size_t> assistant_field_from_str(std::string_view key);
    static std::optional<std::size_t> tool_result_field_from_str(std::string_view key);
    static std::optional<std::size_t> custom_field_from_str(std::string_view key);
    static std::optional<std::size_t> compaction_summary_field_from_str(std::string_view key);

    // --- writing: compact, "role" first, then the form's members in declared order -----

    void write(json::Writer& w) const;
    std::string to_json_string() const;

    // Member pieces for an object built by hand in `buffer`: a comma first unless the
    // member is the object's first, then the key, ':' and the value. Cannot fail.
    static void serialize_content_entry(std::string& buffer, const std::vector<ContentBlock>& blocks,
                                        bool first_member);
    static void serialize_timestamp_entry(std::string& buffer, std::int64_t timestamp, bool first_member);

    // --- model context (see model_context.hpp) ----------------------------------------

    // The message as the model sees it, or nothing when it stays out of the context.
    // A missing timestamp becomes `now()` (read at most once). Never fails.
    std::optional<ModelMessage> to_model_message(const session::WallClock& now) const;
    std::optional<ModelMessage> to_model_message() const;
};

// Member writers for a message object open on `w` (a comma first unless it is the
// object's first member). Each reports the writer's first sink failure.
std::expected<void, json::Error> write_timestamp_field(json::Writer& w, std::int64_t timestamp);
std::expected<void, json::Error> write_content_blocks_field(json::Writer& w, const std::vector<ContentBlock>& blocks);
std::expected<void, json::Error> write_details_field(json::Writer& w, const nlohmann::json& details);
std::expected<void, json::Error> write_exit_code_field(json::Writer& w, std::int32_t exit_code);

}  // namespace session

template <>
struct json::TaggedUnion<session::SessionMessage::Variant> {
    static constexpr std::string_view name = "SessionMessage";
    static constexpr std::string_view tag = "role";
    static constexpr std::array<std::string_view, 7> variants{
        "user", "assistant", "toolResult", "custom", "bashExecution", "branchSummary", "compactionSummary"};
    static constexpr bool index_allowed = true;
};

template <>
struct json::Codec<session::SessionMessage> {
    static std::expected<session::SessionMessage, json::Error> read(json::ValueRef v) { return session::SessionMessage::deserialize(v); }
    static std::expected<void, json::Error> read_into(json::ValueRef v, session::SessionMessage& m) {
        return session::SessionMessage::deserialize_into(v, m);
    }
    static void write(json::Writer& w, const session::SessionMessage& m) { m.write(w); }
};

// Field lists of the forms; the names give the expectation texts of type and length
// errors ("struct variant SessionMessage::User with 2 elements").
template <>
struct json::Record<session::UserMessage> {
    static constexpr std::string_view name = "variant SessionMessage::User";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(json::field("content", &session::UserMessage::content),
                                                   json::field("timestamp", &session::UserMessage::timestamp));
};

template <>
struct json::Record<session::AssistantMessage> {
    static constexpr std::string_view name = "variant SessionMessage::Assistant";
    static constexpr bool allow_array = false;
    static constexpr auto fields = std::make_tuple(
        json::field("content", &session::AssistantMessage::content), json::field("api", &session::AssistantMessage::api),
        json::field("provider", &session::AssistantMessage::provider), json::field("model", &session::AssistantMessage::model),
        json::field("usage", &session::AssistantMessage::usage), json::field("stopReason", &session::AssistantMessage::stop_reason),
        json::field("errorMessage", &session::AssistantMessage::error_message),
        json::field("timestamp", &session::AssistantMessage::timestamp));
};

template <>
struct json::Record<session::ToolResultMessage> {
    static constexpr std::string_view name = "variant SessionMessage::ToolResult";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(
        json::field("toolCallId", &session::ToolResultMessage::tool_call_id),
        json::field("toolName", &session::ToolResultMessage::tool_name), json::field("content", &session::ToolResultMessage::content),
        json::field("details", &session::ToolResultMessage::details),
        json::field("isError", &session::ToolResultMessage::is_error).defaulted_in_object(),
        json::field("timestamp", &session::ToolResultMessage::timestamp));
};

template <>
struct json::Record<session::CustomMessage> {
    static constexpr std::string_view name = "variant SessionMessage::Custom";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(
        json::field("customType", &session::CustomMessage::custom_type), json::field("content", &session::CustomMessage::content),
        json::field("display", &session::CustomMessage::display).defaulted_in_object(),
        json::field("details", &session::CustomMessage::details), json::field("timestamp", &session::CustomMessage::timestamp));
};

// `extra` is not listed: the reader gathers it and the writer appends it.
template <>
struct json::Record<session::BashExecutionMessage> {
    static constexpr std::string_view name = "variant SessionMessage::BashExecution";
    static constexpr bool allow_array = false;
    static constexpr bool lists_some_members = true;
    static constexpr auto fields = std::make_tuple(
        json::field("command", &session::BashExecutionMessage::command), json::field("output", &session::BashExecutionMessage::output),
        json::field("exitCode", &session::BashExecutionMessage::exit_code),
        json::field("cancelled", &session::BashExecutionMessage::cancelled),
        json::field("truncated", &session::BashExecutionMessage::truncated),
        json::field("fullOutputPath", &session::BashExecutionMessage::full_output_path),
        json::field("timestamp", &session::BashExecutionMessage::timestamp));
};

template <>
struct json::Record<session::BranchSummaryMessage> {
    static constexpr std::string_view name = "variant SessionMessage::BranchSummary";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(json::field("summary", &session::BranchSummaryMessage::summary),
                                                   json::field("fromId", &session::BranchSummaryMessage::from_id));
};

template <>
struct json::Record<session::CompactionSummaryMessage> {
    static constexpr std::string_view name = "variant SessionMessage::CompactionSummary";
    static constexpr bool buffered = true;
    static constexpr auto fields =
        std::make_tuple(json::field("summary", &session::CompactionSummaryMessage::summary),
                        json::field("tokensBefore", &session::CompactionSummaryMessage::tokens_before));
};
