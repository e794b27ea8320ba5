#pragma once

// Messages: The Chat composer, prompt results and the inline credential repair.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/agent/prompt_route.hpp"
#include "desktop/app/session_file_facts.hpp"
#include "desktop/app/task_results.hpp"
#include "desktop/model/conversation_preview.hpp"

namespace desktop {

struct UpdateChatPrompt {
    static constexpr std::string_view name = "UpdateChatPrompt";
    std::string text;
    bool operator==(const UpdateChatPrompt&) const = default;
};

struct UpdateChatAttachmentInput {
    static constexpr std::string_view name = "UpdateChatAttachmentInput";
    std::string text;
    bool operator==(const UpdateChatAttachmentInput&) const = default;
};

struct AddChatAttachmentPath {
    static constexpr std::string_view name = "AddChatAttachmentPath";
    bool operator==(const AddChatAttachmentPath&) const = default;
};

struct RemoveChatAttachment {
    static constexpr std::string_view name = "RemoveChatAttachment";
    std::uint64_t index = 0;
    bool operator==(const RemoveChatAttachment&) const = default;
};

struct ClearChatComposer {
    static constexpr std::string_view name = "ClearChatComposer";
    bool operator==(const ClearChatComposer&) const = default;
};

struct UpdateChatCredential {
    static constexpr std::string_view name = "UpdateChatCredential";
    static constexpr bool secret = true;  // the debug form hides the text
    std::string text;
    bool operator==(const UpdateChatCredential&) const = default;
};

struct ToggleChatCredentialMask {
    static constexpr std::string_view name = "ToggleChatCredentialMask";
    bool operator==(const ToggleChatCredentialMask&) const = default;
};

struct SendChatPrompt {
    static constexpr std::string_view name = "SendChatPrompt";
    bool operator==(const SendChatPrompt&) const = default;
};

struct RetryFailedChatPrompt {
    static constexpr std::string_view name = "RetryFailedChatPrompt";
    bool operator==(const RetryFailedChatPrompt&) const = default;
};

struct RetryUnansweredChatPrompt {
    static constexpr std::string_view name = "RetryUnansweredChatPrompt";
    bool operator==(const RetryUnansweredChatPrompt&) const = default;
};

struct ChatPromptFinished {
    static constexpr std::string_view name = "ChatPromptFinished";
    std::expected<RpcPromptAccepted, std::string> result;
    bool operator==(const ChatPromptFinished&) const = default;
};

struct SaveChatCredential {
    static constexpr std::string_view name = "SaveChatCredential";
    bool operator==(const SaveChatCredential&) const = default;
};

struct ChatCredentialFinished {
    static constexpr std::string_view name = "ChatCredentialFinished";
    std::expected<std::string, std::string> result;
    bool operator==(const ChatCredentialFinished&) const = default;
};

// A session file read with every turn (a TranscriptTask); `generation` is the task's.
struct TranscriptLoaded {
    static constexpr std::string_view name = "TranscriptLoaded";
    std::string path;
    std::uint64_t generation = 0;
    // The file as it was just before the read; none when it could not be looked at.
    std::optional<SessionFileStamp> stamp;
    std::expected<SessionConversationPreview, std::string> result;
    bool operator==(const TranscriptLoaded&) const = default;
};

// The prompt text composed off the main thread from the sent message and its attachments,
// with the session and route the send chose; the error when an attachment could not be read.
struct ChatPromptComposed {
    static constexpr std::string_view name = "ChatPromptComposed";
    std::expected<std::string, std::string> text;
    std::optional<std::string> session;
    std::optional<PromptRoute> route;
    bool operator==(const ChatPromptComposed&) const = default;
};

void write_debug(std::string& out, const PromptRoute& value);

// The debug form of a transcript: its turn count.
void write_debug(std::string& out, const SessionConversationPreview& value);

}  // namespace desktop
