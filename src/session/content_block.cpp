/*
 * Reads and writes message content as JSON, relying on the field tables and tag names declared
 * with the types. A block is read by its tag into one of four structs and written back through the
 * same variant, and lists go through the vector codec. User content picks text or list by the kind
 * of the JSON value.
 */
#include "session/content_block.hpp"

namespace session {

namespace {

// Reads the fields of a block whose tag is still present. In an array the tag is element 0, so the
// fields start at index 1: in ["text", "hi", null] reading starts at "hi". In an object the key
// "type" is named so that it is skipped. A value of another kind goes to read_record.
template <class T>
std::expected<T, json::Error> read_block_fields(json::ValueRef v) {
    if (v.is_array()) return json::read_record_elements<T>(v, T{}, 1);
    if (v.is_object()) return json::read_record_members<T>(v, T{}, "type");
    return json::read_record<T>(v);
}

}  // namespace

std::expected<TextContent, json::Error> TextContent::deserialize(json::ValueRef v) {
    return read_block_fields<TextContent>(v);
}

std::expected<ThinkingContent, json::Error> ThinkingContent::deserialize(json::ValueRef v) {
    return read_block_fields<ThinkingContent>(v);
}

std::expected<ImageContent, json::Error> ImageContent::deserialize(json::ValueRef v) {
    return read_block_fields<ImageContent>(v);
}

std::expected<ToolCall, json::Error> ToolCall::deserialize(json::ValueRef v) { return read_block_fields<ToolCall>(v); }

// The names in TaggedUnion stand in the same order as the variant's types, so index 3, a ToolCall,
// gives "toolCall"; changing one order requires changing the other.
std::string_view ContentBlock::type_name() const {
    return json::TaggedUnion<Variant>::variants[index()];
}

}  // namespace session

std::expected<session::ContentBlock, json::Error> json::Codec<session::ContentBlock>::read(json::ValueRef v) {
    auto r = json::read_tagged<session::ContentBlock::Variant>(v);
    if (!r) return std::unexpected(std::move(r.error()));
    return session::ContentBlock(std::move(*r));
}

std::expected<void, json::Error> json::Codec<session::ContentBlock>::read_into(json::ValueRef v,
                                                                              session::ContentBlock& out) {
    return json::read_tagged_into<session::ContentBlock::Variant>(v, out);
}

// variant() passes the base type, for which TaggedUnion is specialized.
void json::Codec<session::ContentBlock>::write(json::Writer& w, const session::ContentBlock& block) {
    json::write_tagged(w, block.variant());
}

namespace session {
std::expected<std::vector<ContentBlock>, json::Error> ContentBlock::deserialize_list(json::ValueRef v) {
    return json::Codec<std::vector<ContentBlock>>::read(v);
}

void ContentBlock::serialize_list(std::string& buffer, const std::vector<ContentBlock>& blocks) {
    json::Writer w(buffer);
    json::Codec<std::vector<ContentBlock>>::write(w, blocks);
}

// A failure while writing is picked up from the writer's status afterwards.
std::expected<void, json::Error> ContentBlock::write_list(json::Writer& w, const std::vector<ContentBlock>& blocks) {
    json::Codec<std::vector<ContentBlock>>::write(w, blocks);
    return w.status();
}

std::vector<ContentBlock> ContentBlock::clone_list(const std::vector<ContentBlock>& blocks) { return blocks; }

std::expected<UserContent, json::Error> UserContent::deserialize(json::ValueRef v) {
    // The untagged rule, without building the errors of the failed attempts.
    if (v.is_string()) return UserContent(std::string(v.as_string()));
    if (v.is_array()) {
        if (auto blocks = ContentBlock::deserialize_list(v)) return UserContent(std::move(*blocks));
    }
    return std::unexpected(v.error(json::msg::untagged_mismatch("UserContent")));
}

}  // namespace session

// A plain text is written as a bare JSON string without a tag, which is how deserialize tells it
// from a list.
void json::Codec<session::UserContent>::write(json::Writer& w, const session::UserContent& content) {
    if (const auto* text = std::get_if<std::string>(&content)) w.string(*text);
    else json::Codec<std::vector<session::ContentBlock>>::write(w, std::get<std::vector<session::ContentBlock>>(content));
}
