/*
 * Defines the value types of an automation and the compile-time tables that tie them to JSON. An
 * Automation holds one trigger and one action, each a std::variant over small structs, next to the
 * bookkeeping of its runs. The specializations of json::Record, json::TaggedUnion and
 * json::EnumNames after the namespace give the keys and texts for those types, and last_run_status
 * is routed through RunStatusCodec instead of a plain field. The enum, the variants and the name
 * arrays are separate lists in matching order, so a change to one needs the same change in its
 * partner.
 */
#pragma once

// An automation of the workspace: one JSON file per automation in
// `.kivo/automations/<system id>`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "json/record.hpp"

namespace workspace {

// Trigger variants, tagged by "type" in this order: schedule, artifact_saved,
// inbound_message, task_completed, manual.
struct Schedule {
    // Held as text and not parsed by this type, so equality compares spelling: "0 9 * * *" and "00
    // 9 * * *" count as different schedules.
    std::string cron;
    bool operator==(const Schedule&) const = default;
};
struct ArtifactSaved {
    std::string schema;
    bool operator==(const ArtifactSaved&) const = default;
};
struct InboundMessage {
    std::string platform;
    std::string keyword_pattern;
    bool operator==(const InboundMessage&) const = default;
};
struct TaskCompleted {
    std::string task_type;
    bool operator==(const TaskCompleted&) const = default;
};
struct Manual {
    // With no members to compare, two Manual values are always equal; the type exists so that the
    // variant can hold this case.
    bool operator==(const Manual&) const = default;
};
using AutomationTrigger = std::variant<Schedule, ArtifactSaved, InboundMessage, TaskCompleted, Manual>;

// Action variants, tagged by "type": run_task, export, notify_binding, webhook.
struct RunTask {
    std::string prompt_template;
    bool operator==(const RunTask&) const = default;
};
struct AutomationExport {
    std::string destination;
    std::string format;
    bool operator==(const AutomationExport&) const = default;
};
struct NotifyBinding {
    std::string binding_id;
    // The member cannot be called template, which is a C++ keyword, so its Record maps the key to
    // this name.
    std::string template_text;  // key "template"
    bool operator==(const NotifyBinding&) const = default;
};
struct Webhook {
    std::string url;
    bool operator==(const Webhook&) const = default;
};
using AutomationAction = std::variant<RunTask, AutomationExport, NotifyBinding, Webhook>;

// json::EnumNames lists its texts in this same order, for example Succeeded and "succeeded" both
// at position 2, so a status added or moved here must be added or moved there.
enum class AutomationRunStatus { Queued, Running, Succeeded, Failed, Cancelled, Skipped };

struct Automation {
    std::string id;
    std::string system_id;
    std::string name;
    std::optional<std::string> description;
    AutomationTrigger trigger;
    AutomationAction action;
    // The key is not marked defaulted in the Record, so this false is the starting value of an
    // Automation built in code rather than a declared fallback for files.
    bool enabled = false;
    // Times are kept as text, here and in updated_at and last_run_at, so two spellings of the same
    // instant compare as different.
    std::string created_at;
    std::string updated_at;
    // Marked defaulted in the Record, while consecutive_failures is not, although both have an
    // initializer here.
    std::uint32_t max_consecutive_failures = 5;
    std::optional<std::string> last_run_at;
    // No status is nullopt, which is distinct from Queued, the enumerator with value 0.
    std::optional<AutomationRunStatus> last_run_status;
    std::uint32_t consecutive_failures = 0;

    // Compares the run bookkeeping too, so two automations that differ only in
    // consecutive_failures are unequal.
    bool operator==(const Automation&) const = default;

    // Reads one whole file text: an object (tags anywhere, unknown keys ignored, a field
    // key twice refused) or the fields by position; only white space may follow.
    static std::expected<Automation, json::Error> from_json_str(std::string_view text);
};

// `last_run_status`: only the six texts (exact case) or null; no one-key object form.
struct RunStatusCodec {
    // The outer expected tells whether the value was accepted, the inner optional whether it was
    // null, so a successful read can still hold no status.
    static std::expected<std::optional<AutomationRunStatus>, json::Error> read(json::ValueRef v);
    static void write(json::Writer& w, const std::optional<AutomationRunStatus>& status);
};

}  // namespace workspace

template <>
struct json::EnumNames<workspace::AutomationRunStatus> {
    // A seventh text without raising the 6 fails to compile, but raising the 6 without adding a
    // text compiles and leaves an empty name at the end.
    static constexpr std::array<std::string_view, 6> names{"queued", "running",   "succeeded",
                                                           "failed", "cancelled", "skipped"};
};

template <>
struct json::Record<workspace::Schedule> {
    static constexpr std::string_view name = "Schedule";
    static constexpr auto fields = std::make_tuple(json::field("cron", &workspace::Schedule::cron));
};
template <>
struct json::Record<workspace::ArtifactSaved> {
    static constexpr std::string_view name = "ArtifactSaved";
    static constexpr auto fields = std::make_tuple(json::field("schema", &workspace::ArtifactSaved::schema));
};
template <>
struct json::Record<workspace::InboundMessage> {
    static constexpr std::string_view name = "InboundMessage";
    static constexpr auto fields =
        std::make_tuple(json::field("platform", &workspace::InboundMessage::platform),
                        json::field("keyword_pattern", &workspace::InboundMessage::keyword_pattern));
};
template <>
struct json::Record<workspace::TaskCompleted> {
    static constexpr std::string_view name = "TaskCompleted";
    static constexpr auto fields = std::make_tuple(json::field("task_type", &workspace::TaskCompleted::task_type));
};
template <>
struct json::Record<workspace::Manual> {
    static constexpr std::string_view name = "Manual";
    // The empty tuple is deliberate: the "type" key belongs to the union, and this case has no
    // keys of its own.
    static constexpr auto fields = std::make_tuple();
};
template <>
struct json::TaggedUnion<workspace::AutomationTrigger> {
    static constexpr std::string_view name = "AutomationTrigger";
    static constexpr std::string_view tag = "type";
    // Texts stand in the order of the variant's alternatives: index 0, "schedule", is Schedule and
    // index 4, "manual", is Manual. Reordering one list alone would pair a tag with the wrong
    // struct.
    static constexpr std::array<std::string_view, 5> variants{"schedule", "artifact_saved", "inbound_message",
                                                              "task_completed", "manual"};
    static constexpr bool index_allowed = false;
};

template <>
struct json::Record<workspace::RunTask> {
    static constexpr std::string_view name = "RunTask";
    static constexpr auto fields =
        std::make_tuple(json::field("prompt_template", &workspace::RunTask::prompt_template));
};
template <>
struct json::Record<workspace::AutomationExport> {
    // Differs from the C++ type name AutomationExport; the tag in the file is the lower-case
    // "export" from the union below.
    static constexpr std::string_view name = "Export";
    static constexpr auto fields = std::make_tuple(json::field("destination", &workspace::AutomationExport::destination),
                                                   json::field("format", &workspace::AutomationExport::format));
};
template <>
struct json::Record<workspace::NotifyBinding> {
    static constexpr std::string_view name = "NotifyBinding";
    static constexpr auto fields = std::make_tuple(json::field("binding_id", &workspace::NotifyBinding::binding_id),
                                                   json::field("template", &workspace::NotifyBinding::template_text));
};
template <>
struct json::Record<workspace::Webhook> {
    static constexpr std::string_view name = "Webhook";
    static constexpr auto fields = std::make_tuple(json::field("url", &workspace::Webhook::url));
};
template <>
struct json::TaggedUnion<workspace::AutomationAction> {
    static constexpr std::string_view name = "AutomationAction";
    static constexpr std::string_view tag = "type";
    // Paired with the alternatives of AutomationAction by position, so "export" at index 1 stands
    // for AutomationExport.
    static constexpr std::array<std::string_view, 4> variants{"run_task", "export", "notify_binding", "webhook"};
    static constexpr bool index_allowed = false;
};

template <>
struct json::Record<workspace::Automation> {
    using A = workspace::Automation;
    static constexpr std::string_view name = "Automation";
    // Same order as the members of the struct. Files that give the fields by position depend on
    // it, so a key inserted in the middle shifts the meaning of those after it.
    static constexpr auto fields = std::make_tuple(
        json::field("id", &A::id), json::field("system_id", &A::system_id), json::field("name", &A::name),
        json::field("description", &A::description).defaulted(), json::field("trigger", &A::trigger),
        json::field("action", &A::action), json::field("enabled", &A::enabled),
        json::field("created_at", &A::created_at), json::field("updated_at", &A::updated_at),
        json::field("max_consecutive_failures", &A::max_consecutive_failures).defaulted(),
        json::field("last_run_at", &A::last_run_at).defaulted(),
        json::field_with<workspace::RunStatusCodec>("last_run_status", &A::last_run_status).defaulted(),
        json::field("consecutive_failures", &A::consecutive_failures));
};
