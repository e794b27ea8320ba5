#pragma once

// A remembered fact of a system: one line of `.kivo/memory/<system id>/<kind>.jsonl`.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace workspace {

// The seven memory kinds, in partition order; the stored form is also the file stem.
enum class MemoryEntryKind {
    UserProfile,
    ProjectContext,
    SystemRules,
    ToolUsage,
    ResultHistory,
    BrandStyle,
    ChannelContext,
};

inline constexpr std::array<MemoryEntryKind, 7> kAllMemoryKinds{
    MemoryEntryKind::UserProfile,   MemoryEntryKind::ProjectContext, MemoryEntryKind::SystemRules,
    MemoryEntryKind::ToolUsage,     MemoryEntryKind::ResultHistory,  MemoryEntryKind::BrandStyle,
    MemoryEntryKind::ChannelContext};

// "user_profile" … "channel_context".
std::string_view stored_form(MemoryEntryKind kind);

struct MemoryEntry {
    std::string id;
    std::string system_id;
    MemoryEntryKind partition = MemoryEntryKind::UserProfile;
    std::string summary;
    std::string value;
    std::string provenance;
    std::optional<std::string> source_id;
    float confidence = 1.0f;
    std::string created_at;
    std::optional<std::string> last_used_at;
    bool frozen = false;
    bool deleted = false;

    bool operator==(const MemoryEntry&) const = default;

    // Reads one line's text: an object or 10 to 12 values by position; only white space
    // may follow the value.
    static std::expected<MemoryEntry, json::Error> from_json_str(std::string_view text);
};

// `confidence`: any JSON number, rounded to the nearest float. A number beyond the float
// range is refused ("invalid value"), never converted with undefined behaviour.
struct ConfidenceCodec {
    static std::expected<float, json::Error> read(json::ValueRef v);
    static void write(json::Writer& w, float value);
};

}  // namespace workspace

template <>
struct json::EnumNames<workspace::MemoryEntryKind> {
    static constexpr std::array<std::string_view, 7> names{"user_profile",   "project_context", "system_rules",
                                                           "tool_usage",     "result_history",  "brand_style",
                                                           "channel_context"};
};

template <>
struct json::Record<workspace::MemoryEntry> {
    using M = workspace::MemoryEntry;
    static constexpr std::string_view name = "MemoryEntry";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &M::id), json::field("system_id", &M::system_id), json::field("partition", &M::partition),
        json::field("summary", &M::summary), json::field("value", &M::value), json::field("provenance", &M::provenance),
        json::field("source_id", &M::source_id),
        json::field_with<workspace::ConfidenceCodec>("confidence", &M::confidence).defaulted(),
        json::field("created_at", &M::created_at), json::field("last_used_at", &M::last_used_at),
        json::field("frozen", &M::frozen).defaulted(), json::field("deleted", &M::deleted).defaulted());
};
