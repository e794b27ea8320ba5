#pragma once

// The record of one system (an agent team) of the workspace, read from an element of
// the settings' `systems` list or from a vault snapshot. Keys are snake_case only and
// compared exactly; keys outside a record's table are ignored. Every record reads from
// an object by keys or from an array by position; readers are pure apart from the
// clock readings of the default record.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/record.hpp"

namespace workspace {

enum class SystemStatus : std::uint8_t { Active, Archived, Draft };

}  // namespace workspace

template <>
struct json::EnumNames<workspace::SystemStatus> {
    static constexpr std::array<std::string_view, 3> names{"active", "archived", "draft"};
};

namespace workspace {
struct AgentRole {
    std::string id;
    std::string name;
    std::string description;
    std::vector<std::string> skills;
    std::optional<std::string> provider;
    std::optional<std::string> model;

    bool operator==(const AgentRole&) const = default;
    // The position of `key` in the field table (0 to 5), nullopt for other keys.
    static std::optional<std::size_t> field_from_str(std::string_view key);
};

struct TeamBlueprint {
    std::string id;
    std::vector<AgentRole> roles;

    bool operator==(const TeamBlueprint&) const = default;
};

// A memory bucket's kind: seven fixed kinds, or a custom bucket carrying its name.
struct MemoryBucketKind {
    enum class Tag : std::uint8_t {
        UserProfile,
        ProjectMemory,
        SystemRules,
        ToolUsage,
        ResultHistory,
        BrandStyle,
        ChannelContext,
        Custom,
    };
    Tag tag = Tag::UserProfile;
    std::string custom_name;  // only for Tag::Custom

    bool operator==(const MemoryBucketKind&) const = default;

    static constexpr std::array<std::string_view, 8> names{"user_profile",  "project_memory", "system_rules",
                                                           "tool_usage",    "result_history", "brand_style",
                                                           "channel_context", "custom"};
    // The position (0 to 7) of a kind name, or the unknown-variant error naming all eight.
    static std::expected<std::size_t, json::Error> deserialize_variant(std::string_view name);
};

struct MemoryBucket {
    MemoryBucketKind kind;
    bool enabled = false;
    std::optional<std::uint32_t> max_tokens;

    bool operator==(const MemoryBucket&) const = default;
};

struct MemoryStrategy {
    std::vector<MemoryBucket> buckets;

    bool operator==(const MemoryStrategy&) const = default;
};

struct RoutingPolicy {
    std::optional<std::string> default_role;
    std::map<std::string, std::string> task_role_map;  // task kind -> role

    bool operator==(const RoutingPolicy&) const = default;
};

struct PermissionPolicy {
    std::optional<bool> allow_bash;
    std::optional<bool> allow_file_write;
    std::optional<bool> allow_network;
    std::optional<bool> allow_browser;

    bool operator==(const PermissionPolicy&) const = default;
};

// What starts an automation attached to a system; tagged by "type". Not the trigger of
// the automation records, which has other variants.
struct SystemAutomationTrigger {
    enum class Kind : std::uint8_t { TaskComplete, Schedule, Webhook, Manual };
    Kind kind = Kind::Manual;
    std::string cron;  // only for Kind::Schedule

    bool operator==(const SystemAutomationTrigger&) const = default;

    static constexpr std::array<std::string_view, 4> names{"task_complete", "schedule", "webhook", "manual"};
    // The position (0 to 3) of a "type" value, or the unknown-variant error.
    static std::expected<std::size_t, json::Error> variant_from_str(std::string_view name);
    // The schedule variant from the members of a trigger object (all but "type"):
    // `cron` must be present once and a text; other members are ignored.
    static std::expected<SystemAutomationTrigger, json::Error> from_content(json::ValueRef object);
};

// The system clock in milliseconds since the Unix epoch (negative before 1970).
std::int64_t clock_millis();
// The current UTC time as YYYY-MM-DDTHH:MM:SSZ.
std::string utc_now_text();
// The same text for whole seconds since the Unix epoch; negative counts give the epoch.
std::string utc_text_at(std::int64_t unix_seconds);
// "sys_" and the milliseconds since the Unix epoch; negative counts give "sys_0".
std::string system_id_at(std::int64_t unix_millis);

struct AutomationRef {
    std::string id;
    std::string name;
    workspace::SystemAutomationTrigger trigger;
    bool enabled = true;

    bool operator==(const AutomationRef&) const = default;
};

struct SystemProfile {
    std::string id;
    std::string name;
    std::string template_type;
    SystemStatus status = SystemStatus::Active;
    std::optional<std::string> description;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> baseline_snapshot_id;
    std::optional<std::string> active_snapshot_id;
    std::optional<std::string> current_branch_id;
    std::optional<TeamBlueprint> team_blueprint;
    MemoryStrategy memory_strategy;
    RoutingPolicy routing_policy;
    PermissionPolicy permission_policy;
    std::vector<std::string> bindings;
    std::vector<AutomationRef> automations;
    std::optional<std::string> result_schema;
    std::optional<std::string> provider;
    std::optional<std::string> model;
    std::vector<std::string> skills;
    std::vector<std::string> prompts;

    bool operator==(const SystemProfile&) const = default;

    // A fresh system: id "sys_<now in ms>", "New System", "custom", active, both time
    // texts now, the seven default memory buckets, everything else unset or empty.
    // Reads the clock three times (id, created_at, updated_at).
    static SystemProfile make_default();

    // Reads one value: an object by keys or an array by position, both starting from
    // make_default(); any other value fails with the type error naming
    // "struct SystemProfile". Errors carry no position.
    static std::expected<SystemProfile, json::Error> from_json_value(const nlohmann::json& value);

    // Reads the whole `systems` value: null gives nullopt, an array its systems in
    // order (the first failing element fails the list), anything else the type error
    // expecting "a sequence".
    static std::expected<std::optional<std::vector<SystemProfile>>, json::Error> list_from_json_value(
        const nlohmann::json& value);

    // The position of `key` in the field table (0 to 20), nullopt for other keys.
    static std::optional<std::size_t> field_from_str(std::string_view key);
};

}  // namespace workspace

template <>
struct json::Record<workspace::AgentRole> {
    static constexpr std::string_view name = "AgentRole";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &workspace::AgentRole::id), json::field("name", &workspace::AgentRole::name),
        json::field("description", &workspace::AgentRole::description), json::field("skills", &workspace::AgentRole::skills).defaulted(),
        json::field("provider", &workspace::AgentRole::provider).defaulted(),
        json::field("model", &workspace::AgentRole::model).defaulted());
};

template <>
struct json::Record<workspace::TeamBlueprint> {
    static constexpr std::string_view name = "TeamBlueprint";
    static constexpr auto fields = std::make_tuple(json::field("id", &workspace::TeamBlueprint::id).defaulted(),
                                                   json::field("roles", &workspace::TeamBlueprint::roles).defaulted());
};

template <>
struct json::Codec<workspace::MemoryBucketKind> {
    static std::expected<workspace::MemoryBucketKind, json::Error> read(json::ValueRef v);
};

template <>
struct json::Record<workspace::MemoryBucket> {
    static constexpr std::string_view name = "MemoryBucket";
    static constexpr auto fields =
        std::make_tuple(json::field("kind", &workspace::MemoryBucket::kind), json::field("enabled", &workspace::MemoryBucket::enabled),
                        json::field("max_tokens", &workspace::MemoryBucket::max_tokens).defaulted());
};

template <>
struct json::Record<workspace::MemoryStrategy> {
    static constexpr std::string_view name = "MemoryStrategy";
    static constexpr auto fields = std::make_tuple(json::field("buckets", &workspace::MemoryStrategy::buckets).defaulted());
};

template <>
struct json::Record<workspace::RoutingPolicy> {
    static constexpr std::string_view name = "RoutingPolicy";
    static constexpr auto fields =
        std::make_tuple(json::field("default_role", &workspace::RoutingPolicy::default_role).defaulted(),
                        json::field("task_role_map", &workspace::RoutingPolicy::task_role_map).defaulted());
};

template <>
struct json::Record<workspace::PermissionPolicy> {
    static constexpr std::string_view name = "PermissionPolicy";
    static constexpr auto fields =
        std::make_tuple(json::field("allow_bash", &workspace::PermissionPolicy::allow_bash).defaulted(),
                        json::field("allow_file_write", &workspace::PermissionPolicy::allow_file_write).defaulted(),
                        json::field("allow_network", &workspace::PermissionPolicy::allow_network).defaulted(),
                        json::field("allow_browser", &workspace::PermissionPolicy::allow_browser).defaulted());
};

template <>
struct json::Codec<workspace::SystemAutomationTrigger> {
    static std::expected<workspace::SystemAutomationTrigger, json::Error> read(json::ValueRef v);
};

template <>
struct json::Record<workspace::AutomationRef> {
    static constexpr std::string_view name = "AutomationRef";
    static constexpr auto fields =
        std::make_tuple(json::field("id", &workspace::AutomationRef::id), json::field("name", &workspace::AutomationRef::name),
                        json::field("trigger", &workspace::AutomationRef::trigger),
                        json::field("enabled", &workspace::AutomationRef::enabled).defaulted());
};

template <>
struct json::Record<workspace::SystemProfile> {
    static constexpr std::string_view name = "SystemProfile";
    static constexpr auto fields = std::make_tuple(
        json::field("id", &workspace::SystemProfile::id).defaulted(), json::field("name", &workspace::SystemProfile::name).defaulted(),
        json::field("template_type", &workspace::SystemProfile::template_type).defaulted(),
        json::field("status", &workspace::SystemProfile::status).defaulted(),
        json::field("description", &workspace::SystemProfile::description).defaulted(),
        json::field("created_at", &workspace::SystemProfile::created_at).defaulted(),
        json::field("updated_at", &workspace::SystemProfile::updated_at).defaulted(),
        json::field("baseline_snapshot_id", &workspace::SystemProfile::baseline_snapshot_id).defaulted(),
        json::field("active_snapshot_id", &workspace::SystemProfile::active_snapshot_id).defaulted(),
        json::field("current_branch_id", &workspace::SystemProfile::current_branch_id).defaulted(),
        json::field("team_blueprint", &workspace::SystemProfile::team_blueprint).defaulted(),
        json::field("memory_strategy", &workspace::SystemProfile::memory_strategy).defaulted(),
        json::field("routing_policy", &workspace::SystemProfile::routing_policy).defaulted(),
        json::field("permission_policy", &workspace::SystemProfile::permission_policy).defaulted(),
        json::field("bindings", &workspace::SystemProfile::bindings).defaulted(),
        json::field("automations", &workspace::SystemProfile::automations).defaulted(),
        json::field("result_schema", &workspace::SystemProfile::result_schema).defaulted(),
        json::field("provider", &workspace::SystemProfile::provider).defaulted(),
        json::field("model", &workspace::SystemProfile::model).defaulted(),
        json::field("skills", &workspace::SystemProfile::skills).defaulted(),
        json::field("prompts", &workspace::SystemProfile::prompts).defaulted());
};

// Read only. Objects and arrays start from SystemProfile::make_default() rather than T{}.
template <>
struct json::Codec<workspace::SystemProfile> {
    static std::expected<workspace::SystemProfile, json::Error> read(json::ValueRef v);
};
