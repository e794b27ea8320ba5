#pragma once

// One entry of a stored session, tagged by "type": message, model_change,
// thinking_level_change, compaction, branch_summary, label, session_info, custom.
// Every kind carries the base fields id, parentId and timestamp, which link the
// entries of a session into a tree; they stand flat beside the kind's own members.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "json/record.hpp"
#include "session/session_message.hpp"

namespace session {

struct SessionEntryBase {
    std::optional<std::string> id;
    std::optional<std::string> parent_id;
    std::string timestamp;  // the text as stored, never checked

    bool operator==(const SessionEntryBase&) const = default;

    // Reads the base members of an entry object ("type" and the kind's keys skipped).
    static std::expected<SessionEntryBase, json::Error> deserialize(json::ValueRef v);
    // 0 id, 1 parentId, 2 timestamp, or nothing.
    static std::optional<std::size_t> field_from_str(std::string_view key);
};

struct MessageEntry : SessionEntryBase {
    SessionMessage message;
    bool operator==(const MessageEntry&) const = default;
};

struct ModelChangeEntry : SessionEntryBase {
    std::string provider;
    std::string model_id;
    bool operator==(const ModelChangeEntry&) const = default;
};

struct ThinkingLevelChangeEntry : SessionEntryBase {
    std::string thinking_level;
    bool operator==(const ThinkingLevelChangeEntry&) const = default;
};

struct CompactionEntry : SessionEntryBase {
    std::string summary;
    std::string first_kept_entry_id;
    std::uint64_t tokens_before = 0;
    std::optional<nlohmann::json> details;
    std::optional<bool> from_hook;
    bool operator==(const CompactionEntry&) const = default;
};

struct BranchSummaryEntry : SessionEntryBase {
    std::string from_id;
    std::string summary;
    std::optional<nlohmann::json> details;
    std::optional<bool> from_hook;
    bool operator==(const BranchSummaryEntry&) const = default;
};

struct LabelEntry : SessionEntryBase {
    std::string target_id;
    std::optional<std::string> label;
    bool operator==(const LabelEntry&) const = default;
};

struct SessionInfoEntry : SessionEntryBase {
    std::optional<std::string> name;
    bool operator==(const SessionInfoEntry&) const = default;
};

struct CustomEntry : SessionEntryBase {
    std::string custom_type;
    std::optional<nlohmann::json> data;
    bool operator==(const CustomEntry&) const = default;
};

struct DecodedEntry;
struct EntryText;

struct SessionEntry
    : std::variant<MessageEntry, ModelChangeEntry, ThinkingLevelChangeEntry, CompactionEntry, BranchSummaryEntry,
                   LabelEntry, SessionInfoEntry, CustomEntry> {
    using Variant = std::variant<MessageEntry, ModelChangeEntry, ThinkingLevelChangeEntry, CompactionEntry,
                                 BranchSummaryEntry, LabelEntry, SessionInfoEntry, CustomEntry>;
    using Variant::Variant;
    SessionEntry() = default;
    explicit SessionEntry(Variant v) : Variant(std::move(v)) {}

    const Variant& variant() const { return *this; }
    // The "type" text of this kind.
    std::string_view type_name() const;
    const SessionEntryBase& base() const;
    SessionEntryBase& base();

    // --- reading: pure; any number of threads may decode at once -----------------------

    // Reads one whole JSON text: one value, white space around it, nothing else. Errors
    // come as the JSON reader's (syntax and tag problems in document order, then the
    // fields' problems, then trailing characters).
    static std::expected<SessionEntry, json::Error> from_json_str(std::string_view text);
    // The same with a caller-owned scratch document, reused across calls to save its
    // allocations (one per thread; it is not shared).
    static std::expected<SessionEntry, json::Error> from_json_str(std::string_view text, json::Document& scratch);
    // The same, also giving the entry's own JSON text.
    static std::expected<DecodedEntry, json::Error> decode(std::string_view text, json::Document& scratch);
    // The same into `out`, where the entry is to stay (it is unspecified on failure).
    static std::expected<EntryText, json::Error> decode_into(std::string_view text, json::Document& scratch,
                                                             SessionEntry& out);

    // The entry from one parsed value; problems are placed at the value's end.
    static std::expected<SessionEntry, json::Error> deserialize(json::ValueRef v);
    static std::expected<void, json::Error> deserialize_into(json::ValueRef v, SessionEntry& out);
    // The kind's index for a "type" value (a string; no index form).
    static std::expected<std::size_t, json::Error> deserialize_tag(json::ValueRef tag);

    // --- writing: compact, "type" first, then the base, then the kind's members --------

    // Appends the entry to `buffer` without a line end. Entries of this data model
    // always write; the error exists for the writer's contract.
    std::expected<void, json::Error> serialize(std::string& buffer) const;
    // The same bytes through any writer (a buffer or a sink).
    void write(json::Writer& w) const;
    std::string to_json_string() const;
};

// Where a decoded entry's JSON value stands in the decoded text, and whether it holds
// members the entry does not keep (see DecodedEntry).
struct EntryText {
    std::string_view json_text;
    bool has_unknown_members = false;
};

// A decoded entry with the exact text of its JSON value (surrounding white space
// excluded), so that a rewrite can keep members this program does not know.
// `json_text` points into the decoded text and is valid while that text lives.
struct DecodedEntry {
    SessionEntry entry;
    std::string_view json_text;
    // Whether the text holds members the entry does not keep; only then does writing
    // the entry back need `json_text` to lose nothing.
    bool has_unknown_members = false;
};

}  // namespace session

template <>
struct json::TaggedUnion<session::SessionEntry::Variant> {
    static constexpr std::string_view name = "SessionEntry";
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 8> variants{
        "message", "model_change", "thinking_level_change", "compaction", "branch_summary",
        "label",   "session_info", "custom"};
    static constexpr bool index_allowed = false;
};

template <>
struct json::Codec<session::SessionEntry> {
    static std::expected<session::SessionEntry, json::Error> read(json::ValueRef v) { return session::SessionEntry::deserialize(v); }
    static void write(json::Writer& w, const session::SessionEntry& e) { e.write(w); }
};


#include "session/session_entry_records.hpp"
