/*
 * Reads session entries from JSON and writes them back, with the "type" member choosing the
 * variant alternative. Text passes through decode_into, which parses one value, hands it to
 * deserialize_into and looks for trailing characters last; the other text readers wrap it.
 * deserialize_into settles the tag first and then calls the reader of that kind through a table.
 * The order of these checks decides which of several problems is reported. All output goes through
 * write.
 */
#include "session/session_entry.hpp"

#include <fmt/format.h>

namespace session {

namespace {

using EntryUnion = json::TaggedUnion<SessionEntry::Variant>;

// Reads the kind into `out`, in place.
template <class Kind>
std::expected<void, json::Error> read_kind(json::ValueRef v, SessionEntry& out) {
    // Replaces whatever `out` held, so no member of an earlier entry lingers. A failure further
    // down leaves the kind partly filled.
    auto& kind = out.emplace<Kind>();
    // Own members first, then the base, so a missing own field is named before a
    // missing timestamp.
    if (auto r = json::read_record_members_into<Kind, SessionEntryBase>(v, kind, EntryUnion::tag); !r) return r;
    // Goes over the same object again and fills the base part inside the kind already built, so
    // nothing has to be merged afterwards.
    return json::read_record_members_into<SessionEntryBase, json::OtherMembersReadElsewhere>(
        v, static_cast<SessionEntryBase&>(kind), EntryUnion::tag);
}

// Turns the run-time index into a compile-time type by way of one function pointer per
// alternative, in variant order.
template <std::size_t... I>
std::expected<void, json::Error> read_kind_at(std::size_t which, json::ValueRef v, SessionEntry& out,
                                              std::index_sequence<I...>) {
    using Reader = std::expected<void, json::Error> (*)(json::ValueRef, SessionEntry&);
    // The index is not checked here and must come from deserialize_tag. The tag texts and the
    // variant must keep the same order: index 3 is "compaction" in one and CompactionEntry in the
    // other.
    static constexpr Reader readers[] = {&read_kind<std::variant_alternative_t<I, SessionEntry::Variant>>...};
    return readers[which](v, out);
}

// Uses the same expansion to name the kind in an error; index 5 gives "struct LabelEntry".
template <std::size_t... I>
std::string record_expectation(std::size_t which, std::index_sequence<I...>) {
    static constexpr std::string_view names[] = {
        json::Record<std::variant_alternative_t<I, SessionEntry::Variant>>::name...};
    return fmt::format("struct {}", names[which]);
}

// Holds 0 to 7 for the eight kinds. Its length follows the variant, so both tables grow with it.
constexpr auto kKinds = std::make_index_sequence<std::variant_size_v<SessionEntry::Variant>>{};

// After a syntax error: the tag problem that a reader meeting members one by one would
// have reported first, if the tag came before the faulty spot.
std::optional<json::Error> tag_error_before_syntax_error(const json::Document& doc) {
    // Walks the root members the parser got through. Returning nothing means the syntax error
    // stands as the one to report.
    bool seen = false;
    for (const auto& m : doc.complete_root_members()) {
        if (m.key == EntryUnion::tag) {
            // A repeated tag is reported at its key, before its value is looked at, so it counts
            // even when that value is cut short.
            if (seen) return m.key_ref.error(json::msg::duplicate_field(EntryUnion::tag));
            seen = true;
            if (!m.value_complete) return std::nullopt;
            if (auto r = SessionEntry::deserialize_tag(m.value); !r) return r.error();
        }
        // The syntax fault lies within this value, so it comes before anything that a later member
        // could raise.
        if (!m.value_complete) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::expected<SessionEntryBase, json::Error> SessionEntryBase::deserialize(json::ValueRef v) {
    // The kind's reader sees the same members and notes the unknown ones.
    return json::read_record_members<SessionEntryBase, json::OtherMembersReadElsewhere>(v, SessionEntryBase{},
                                                                                       EntryUnion::tag);
}

// The numbers follow the order of the base record's field list. Keys must match exactly:
// "parent_id" gives nothing.
std::optional<std::size_t> SessionEntryBase::field_from_str(std::string_view key) {
    if (key == "id") return 0;
    if (key == "parentId") return 1;
    if (key == "timestamp") return 2;
    return std::nullopt;
}

std::string_view SessionEntry::type_name() const { return EntryUnion::variants[index()]; }

// Each alternative derives from the base, so one generic lambda serves them all. Its return type
// is spelled out because a deduced one would be the kind itself, by value and different for each
// alternative.
const SessionEntryBase& SessionEntry::base() const {
    return std::visit([](const auto& e) -> const SessionEntryBase& { return e; }, variant());
}

SessionEntryBase& SessionEntry::base() {
    // The cast is needed because variant() gives only a const view.
    return std::visit([](auto& e) -> SessionEntryBase& { return e; }, static_cast<Variant&>(*this));
}

std::expected<std::size_t, json::Error> SessionEntry::deserialize_tag(json::ValueRef tag) {
    return json::variant_index<Variant>(tag);
}

std::expected<SessionEntry, json::Error> SessionEntry::deserialize(json::ValueRef v) {
    SessionEntry out;
    if (auto r = deserialize_into(v, out); !r) return std::unexpected(std::move(r.error()));
    return out;
}

std::expected<void, json::Error> SessionEntry::deserialize_into(json::ValueRef v, SessionEntry& out) {
    // An array is refused in each case, but its first element is read as the tag to choose the
    // error: [] lacks the tag, while ["label"] is an invalid type where "struct LabelEntry" was
    // expected.
    if (v.is_array()) {
        if (v.size() == 0) return std::unexpected(v.error(json::msg::missing_field(EntryUnion::tag)));
        auto which = deserialize_tag(*v.elements().begin());
        if (!which) return std::unexpected(std::move(which.error()));
        return json::invalid_type(v, record_expectation(*which, kKinds));
    }
    if (!v.is_object()) return json::invalid_type(v, "internally tagged enum SessionEntry");
    // The tag is checked where it stands, so its problems come before the fields'.
    std::optional<std::size_t> which;
    // The loop runs on after the tag is found, since only a full pass can detect a second one.
    for (auto m : v.members()) {
        if (m.key != EntryUnion::tag) continue;
        if (which) return std::unexpected(m.key_ref.error(json::msg::duplicate_field(EntryUnion::tag)));
        auto r = deserialize_tag(m.value);
        if (!r) return std::unexpected(std::move(r.error()));
        which = *r;
    }
    if (!which) return std::unexpected(v.error(json::msg::missing_field(EntryUnion::tag)));
    // Field problems are moved to the end of the value, whereas tag problems keep the position
    // where they arose.
    if (auto r = read_kind_at(*which, v, out, kKinds); !r) return std::unexpected(r.error().at(v.end_position()));
    return {};
}

std::expected<SessionEntry, json::Error> SessionEntry::from_json_str(std::string_view text) {
    json::Document doc;
    return from_json_str(text, doc);
}

std::expected<SessionEntry, json::Error> SessionEntry::from_json_str(std::string_view text, json::Document& scratch) {
    auto decoded = decode(text, scratch);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return std::move(decoded->entry);
}

std::expected<DecodedEntry, json::Error> SessionEntry::decode(std::string_view text, json::Document& scratch) {
    // The entry is built inside the result, so decode_into fills it where it stays and it need not
    // be moved.
    std::expected<DecodedEntry, json::Error> out(std::in_place);
    auto text_of = decode_into(text, scratch, out->entry);
    if (!text_of) return std::unexpected(std::move(text_of.error()));
    out->json_text = text_of->json_text;
    out->has_unknown_members = text_of->has_unknown_members;
    return out;
}

std::expected<EntryText, json::Error> SessionEntry::decode_into(std::string_view text, json::Document& scratch,
                                                                SessionEntry& out) {
    auto root = scratch.parse_prefix(text);
    if (!root) {
        if (auto tag_error = tag_error_before_syntax_error(scratch)) return std::unexpected(std::move(*tag_error));
        return std::unexpected(std::move(root.error()));
    }
    if (auto r = deserialize_into(*root, out); !r) return std::unexpected(std::move(r.error()));
    // Trailing characters are checked last, as a streaming reader meets them.
    if (auto trailing = scratch.trailing_error()) return std::unexpected(std::move(*trailing));
    // The unknown-member flag is asked for only now, because the field readers note such members
    // while they run.
    return EntryText{root->raw_text(), scratch.has_unknown_members()};
}

// Base and kind members share one object, so a kind's field list must not repeat "type", "id",
// "parentId" or "timestamp", or the key would be written twice.
void SessionEntry::write(json::Writer& w) const {
    w.begin_object();
    w.key(EntryUnion::tag);
    w.string(type_name());
    json::write_record_members<SessionEntryBase>(w, base());
    std::visit([&](const auto& kind) { json::write_record_members(w, kind); }, variant());
    w.end_object();
}

std::expected<void, json::Error> SessionEntry::serialize(std::string& buffer) const {
    json::Writer w(buffer);
    write(w);
    return w.status();
}

// Starts from an empty string and, unlike serialize, does not pass on the writer's status.
std::string SessionEntry::to_json_string() const {
    std::string out;
    json::Writer w(out);
    write(w);
    return out;
}

}  // namespace session
