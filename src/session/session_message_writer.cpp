/*
 * Writes messages as compact JSON. Whole messages go through a json::Writer, with the role first
 * and the rest driven by each form's field list. The single-member helpers come in two kinds: some
 * append text to a caller's buffer and need to be told whether a comma is due, others write to an
 * object already open on a writer and report its status.
 */
#include <charconv>

#include "session/session_message.hpp"

namespace session {

// `extra` is the one member the field list leaves out.
static_assert(boost::pfr::tuple_size_v<BashExecutionMessage> ==
              std::tuple_size_v<std::decay_t<decltype(json::Record<BashExecutionMessage>::fields)>> + 1);

// Nothing is returned, so a caller whose sink can fail has to ask the writer for its status
// afterwards.
void SessionMessage::write(json::Writer& w) const {
    w.begin_object();
    w.key("role");
    w.string(role());
    std::visit(
        [&](const auto& form) {
            json::write_record_members(w, form);
            using T = std::decay_t<decltype(form)>;
            // The field list leaves `extra` out, so without this loop those members would vanish
            // on rewriting. They land after the listed ones, even if they came earlier in the
            // document read.
            if constexpr (std::is_same_v<T, BashExecutionMessage>) {
                // Document order of the record read; never one of the record's own keys.
                for (const auto& [key, value] : form.extra) {
                    w.key(key);
                    w.tree(value);
                }
            }
        },
        variant());
    w.end_object();
}

std::string SessionMessage::to_json_string() const {
    std::string out;
    json::Writer w(out);
    write(w);
    return out;
}

void SessionMessage::serialize_content_entry(std::string& buffer, const std::vector<ContentBlock>& blocks,
                                             bool first_member) {
    if (!first_member) buffer += ',';
    buffer += "\"content\":";
    ContentBlock::serialize_list(buffer, blocks);
}

// With timestamp 5 and first_member false this appends ,"timestamp":5 to the buffer.
void SessionMessage::serialize_timestamp_entry(std::string& buffer, std::int64_t timestamp, bool first_member) {
    if (!first_member) buffer += ',';
    buffer += "\"timestamp\":";
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room.
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, timestamp);
    (void)ec;
    buffer.append(digits, end);
}

std::expected<void, json::Error> write_timestamp_field(json::Writer& w, std::int64_t timestamp) {
    w.key("timestamp");
    w.i64(timestamp);
    return w.status();
}

std::expected<void, json::Error> write_content_blocks_field(json::Writer& w, const std::vector<ContentBlock>& blocks) {
    w.key("content");
    return ContentBlock::write_list(w, blocks);
}

std::expected<void, json::Error> write_details_field(json::Writer& w, const nlohmann::json& details) {
    w.key("details");
    w.tree(details);
    return w.status();
}

std::expected<void, json::Error> write_exit_code_field(json::Writer& w, std::int32_t exit_code) {
    w.key("exitCode");
    w.i64(exit_code);
    return w.status();
}

}  // namespace session
