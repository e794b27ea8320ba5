/*
 * Turns one parsed JSON message into the matching form of the SessionMessage variant. The role is
 * found first and turned into an index; then the same whole value goes to the reader of that form,
 * which passes over the role. That index is also the form's position in the variant, so the role
 * table, the switch and the variant's type list must keep one order. Shell-command messages get a
 * further pass that collects the members their record does not list. The readers for a single form
 * do not check the role, so their caller must already know it.
 */
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "session/session_message.hpp"

namespace session {

namespace {

using MessageUnion = json::TaggedUnion<SessionMessage::Variant>;

// Reads one form from the whole message value: an object by keys ("role" skipped),
// the array form by position after the tag where the form has one.
template <class T>
std::expected<T, json::Error> read_form(json::ValueRef v) {
    // A record that says nothing about arrays has the array form; the assistant and shell-command
    // records turn it off with allow_array = false.
    constexpr bool has_array_form = [] {
        if constexpr (requires { json::Record<T>::allow_array; }) return json::Record<T>::allow_array;
        else return true;
    }();
    if (v.is_object()) return json::read_record_members<T>(v, T{}, MessageUnion::tag);
    // Element 0 is the tag, so fields start at 1: in ["user", content, timestamp] the content is
    // element 1.
    if (v.is_array() && has_array_form) return json::read_record_elements<T>(v, T{}, 1);
    // Arrays end up here too when the form has no array form.
    return json::invalid_type(v, fmt::format("struct {}", json::Record<T>::name));
}

// read_form into `out`, a fresh form.
template <class T>
std::expected<void, json::Error> read_form_into(json::ValueRef v, T& out) {
    // Objects are read straight into `out`; arrays and wrong types take the route through
    // read_form and a move.
    if (v.is_object()) return json::read_record_members_into<T>(v, out, MessageUnion::tag);
    auto r = read_form<T>(v);
    if (!r) return std::unexpected(std::move(r.error()));
    out = std::move(*r);
    return {};
}

// Every member of a shell-command message the record does not define is kept, in
// document order.
void gather_extra_members(json::ValueRef v, BashExecutionMessage& out) {
    // Callers run this only after the form was read successfully, and this form rejects arrays, so
    // `v` is an object here.
    std::vector<ExtraMembers::Member> gathered;
    for (auto m : v.members()) {
        // The writer appends `extra` after the record's own members, so a key kept in both places
        // would be written twice.
        if (ExtraMembers::is_reserved(m.key)) continue;
        gathered.emplace_back(std::string(m.key), json::to_tree(m.value));
    }
    if (!gathered.empty()) out.extra = ExtraMembers::from_document_order(std::move(gathered));
}

// The match is exact and case-sensitive, and the position in `keys` is the result, so reordering a
// table changes what its lookup returns.
template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& keys, std::string_view key) {
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return std::nullopt;
    return static_cast<std::size_t>(it - keys.begin());
}

}  // namespace

// Relies on the role table having the same order as the variant's alternatives: index 2 is
// ToolResultMessage and "toolResult".
std::string_view SessionMessage::role() const { return MessageUnion::variants[index()]; }

std::optional<std::size_t> SessionMessage::role_from_str(std::string_view role) {
    return index_of(MessageUnion::variants, role);
}

// Takes either spelling of a tag: "custom" and the number 3 both give 3.
std::expected<std::size_t, json::Error> SessionMessage::deserialize_role(json::ValueRef tag) {
    return json::variant_index<Variant>(tag);
}

// On failure the half-read message is dropped here, so callers of this version never see the
// unspecified state deserialize_into may leave.
std::expected<SessionMessage, json::Error> SessionMessage::deserialize(json::ValueRef v) {
    SessionMessage out;
    if (auto r = deserialize_into(v, out); !r) return std::unexpected(std::move(r.error()));
    return out;
}

std::expected<void, json::Error> SessionMessage::deserialize_into(json::ValueRef v, SessionMessage& out) {
    // Problems inside the message are reported at its end, as for every tagged union.
    auto at_end = [&](const json::Error& e) { return std::unexpected(e.at(v.end_position())); };
    std::size_t which = 0;
    if (v.is_object()) {
        bool seen = false;
        // The role may stand anywhere in the object, and the loop runs on after finding it so that
        // a second one is caught: {"role":"user","role":"custom"} fails as a duplicate field.
        for (auto m : v.members()) {
            if (m.key != MessageUnion::tag) continue;
            if (seen) return at_end(json::Error(json::msg::duplicate_field(MessageUnion::tag)));
            seen = true;
            auto r = deserialize_role(m.value);
            if (!r) return at_end(r.error());
            which = *r;
        }
        if (!seen) return at_end(json::Error(json::msg::missing_field(MessageUnion::tag)));
    } else if (v.is_array()) {
        // Must come before the first element is dereferenced; an empty array counts as a missing
        // role.
        if (v.size() == 0) return at_end(json::Error(json::msg::missing_field(MessageUnion::tag)));
        auto r = deserialize_role(*v.elements().begin());
        if (!r) return at_end(r.error());
        which = *r;
    } else {
        // This error alone is not moved to the message's end.
        return json::invalid_type(v, "internally tagged enum SessionMessage");
    }
    std::expected<void, json::Error> read;
    // The case numbers are positions in the role table, and deserialize_role gives only indexes
    // below 7, so the default stands for 6. Each emplace discards what `out` held, which gives
    // read_form_into the fresh form it needs.
    switch (which) {
        case 0: read = read_form_into(v, out.emplace<UserMessage>()); break;
        case 1: read = read_form_into(v, out.emplace<AssistantMessage>()); break;
        case 2: read = read_form_into(v, out.emplace<ToolResultMessage>()); break;
        case 3: read = read_form_into(v, out.emplace<CustomMessage>()); break;
        case 4: {
            auto& bash = out.emplace<BashExecutionMessage>();
            read = read_form_into(v, bash);
            // Extras are collected only once the listed fields were read without error.
            if (read) gather_extra_members(v, bash);
            break;
        }
        case 5: read = read_form_into(v, out.emplace<BranchSummaryMessage>()); break;
        default: read = read_form_into(v, out.emplace<CompactionSummaryMessage>()); break;
    }
    if (!read) return at_end(read.error());
    return {};
}

// This and the other single-form readers return the record reader's error as it is, without moving
// it to the message's end as deserialize_into does.
std::expected<UserMessage, json::Error> SessionMessage::deserialize_user(json::ValueRef v) {
    return read_form<UserMessage>(v);
}

std::expected<AssistantMessage, json::Error> SessionMessage::deserialize_assistant(json::ValueRef v) {
    return read_form<AssistantMessage>(v);
}

std::expected<ToolResultMessage, json::Error> SessionMessage::deserialize_tool_result(json::ValueRef v) {
    return read_form<ToolResultMessage>(v);
}

std::expected<CustomMessage, json::Error> SessionMessage::deserialize_custom(json::ValueRef v) {
    return read_form<CustomMessage>(v);
}

// Repeats the extra-member step of deserialize_into; without it, members outside the record would
// be lost on this path.
std::expected<BashExecutionMessage, json::Error> SessionMessage::deserialize_bash_execution(json::ValueRef v) {
    auto out = read_form<BashExecutionMessage>(v);
    if (out) gather_extra_members(v, *out);
    return out;
}

std::expected<BranchSummaryMessage, json::Error> SessionMessage::deserialize_branch_summary(json::ValueRef v) {
    return read_form<BranchSummaryMessage>(v);
}

std::expected<CompactionSummaryMessage, json::Error> SessionMessage::deserialize_compaction_summary(
    json::ValueRef v) {
    return read_form<CompactionSummaryMessage>(v);
}

std::optional<std::size_t> SessionMessage::assistant_field_from_str(std::string_view key) {
    // The order must follow the fields of AssistantMessage, since the position is the answer:
    // "usage" gives 4, while "role" is no field and gives nothing.
    static constexpr std::array<std::string_view, 8> kKeys{"content",    "api",          "provider", "model",
                                                           "usage",      "stopReason",   "errorMessage",
                                                           "timestamp"};
    return index_of(kKeys, key);
}

std::optional<std::size_t> SessionMessage::tool_result_field_from_str(std::string_view key) {
    // Same order as the ToolResultMessage fields, so "details" gives 3.
    static constexpr std::array<std::string_view, 6> kKeys{"toolCallId", "toolName", "content",
                                                           "details",    "isError",  "timestamp"};
    return index_of(kKeys, key);
}

std::optional<std::size_t> SessionMessage::custom_field_from_str(std::string_view key) {
    static constexpr std::array<std::string_view, 5> kKeys{"customType", "content", "display", "details",
                                                           "timestamp"};
    return index_of(kKeys, key);
}

std::optional<std::size_t> SessionMessage::compaction_summary_field_from_str(std::string_view key) {
    static constexpr std::array<std::string_view, 2> kKeys{"summary", "tokensBefore"};
    return index_of(kKeys, key);
}

}  // namespace session
