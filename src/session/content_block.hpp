#pragma once

// Message content: text, thinking, image and tool-call blocks, and the user content
// that is either one plain text or a list of blocks.

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/record.hpp"

namespace session {

struct TextContent {
    std::string text;
    std::optional<std::string> text_signature;

    bool operator==(const TextContent&) const = default;
    // Reads the fields of one block given whole (an object, its tag skipped, or the
    // array form with the tag first).
    static std::expected<TextContent, json::Error> deserialize(json::ValueRef v);
};

struct ThinkingContent {
    std::string thinking;
    std::optional<std::string> thinking_signature;

    bool operator==(const ThinkingContent&) const = default;
    static std::expected<ThinkingContent, json::Error> deserialize(json::ValueRef v);
};

// The image travels as the text it was read as; it is never decoded or checked.
struct ImageContent {
    std::string data;
    std::string mime_type;

    bool operator==(const ImageContent&) const = default;
    static std::expected<ImageContent, json::Error> deserialize(json::ValueRef v);
};

struct ToolCall {
    std::string id;
    std::string name;
    nlohmann::json arguments;  // any JSON value, null included
    std::optional<std::string> thought_signature;

    bool operator==(const ToolCall&) const = default;
    static std::expected<ToolCall, json::Error> deserialize(json::ValueRef v);
};

// One piece of message content, tagged by "type": text, thinking, image, toolCall.
struct ContentBlock : std::variant<TextContent, ThinkingContent, ImageContent, ToolCall> {
    using Variant = std::variant<TextContent, ThinkingContent, ImageContent, ToolCall>;
    using Variant::Variant;
    ContentBlock() = default;
    explicit ContentBlock(Variant v) : Variant(std::move(v)) {}
    using Text = TextContent;
    using Thinking = ThinkingContent;
    using Image = ImageContent;

    const Variant& variant() const { return *this; }
    // The block's tag: "text", "thinking", "image" or "toolCall".
    std::string_view type_name() const;

    // Reads a JSON array of blocks; the first bad block fails the whole list.
    static std::expected<std::vector<ContentBlock>, json::Error> deserialize_list(json::ValueRef v);
    // Appends the compact JSON array of `blocks` to `buffer`. Cannot fail.
    static void serialize_list(std::string& buffer, const std::vector<ContentBlock>& blocks);
    // Writes the same bytes through `w`; reports the writer's first sink failure.
    static std::expected<void, json::Error> write_list(json::Writer& w, const std::vector<ContentBlock>& blocks);
    // A deep copy, block by block.
    static std::vector<ContentBlock> clone_list(const std::vector<ContentBlock>& blocks);
};

// User content: one text, or a list of blocks; the JSON value's kind decides.
struct UserContent : std::variant<std::string, std::vector<ContentBlock>> {
    using Variant = std::variant<std::string, std::vector<ContentBlock>>;
    using Variant::Variant;
    explicit UserContent(Variant v) : Variant(std::move(v)) {}

    const Variant& variant() const { return *this; }
    bool is_text() const { return index() == 0; }

    // A string, else a block list; when neither reads, "data did not match any variant
    // of untagged enum UserContent" (the inner errors are dropped).
    static std::expected<UserContent, json::Error> deserialize(json::ValueRef v);
};

}  // namespace session

template <>
struct json::Record<session::TextContent> {
    static constexpr std::string_view name = "TextContent";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(json::field("text", &session::TextContent::text),
                                                   json::field("textSignature", &session::TextContent::text_signature));
};

template <>
struct json::Record<session::ThinkingContent> {
    static constexpr std::string_view name = "ThinkingContent";
    static constexpr bool buffered = true;
    static constexpr auto fields =
        std::make_tuple(json::field("thinking", &session::ThinkingContent::thinking),
                        json::field("thinkingSignature", &session::ThinkingContent::thinking_signature));
};

template <>
struct json::Record<session::ImageContent> {
    static constexpr std::string_view name = "ImageContent";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(json::field("data", &session::ImageContent::data),
                                                   json::field("mimeType", &session::ImageContent::mime_type));
};

template <>
struct json::Record<session::ToolCall> {
    static constexpr std::string_view name = "ToolCall";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(
        json::field("id", &session::ToolCall::id), json::field("name", &session::ToolCall::name),
        json::field("arguments", &session::ToolCall::arguments), json::field("thoughtSignature", &session::ToolCall::thought_signature));
};

template <>
struct json::TaggedUnion<session::ContentBlock::Variant> {
    static constexpr std::string_view name = "ContentBlock";
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 4> variants{"text", "thinking", "image", "toolCall"};
    static constexpr bool index_allowed = true;
};

template <>
struct json::Codec<session::ContentBlock> {
    static std::expected<session::ContentBlock, json::Error> read(json::ValueRef v);
    static std::expected<void, json::Error> read_into(json::ValueRef v, session::ContentBlock& out);
    static void write(json::Writer& w, const session::ContentBlock& block);
};

template <>
struct json::Codec<session::UserContent> {
    static std::expected<session::UserContent, json::Error> read(json::ValueRef v) { return session::UserContent::deserialize(v); }
    static void write(json::Writer& w, const session::UserContent& content);
};
