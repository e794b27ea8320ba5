/*
 * Defines the artifact record and the tables that map it to JSON. The structs hold plain values
 * compared member by member, while the specialisations at the end give the JSON layer each
 * member's key, its order and whether it may be absent. Reading and writing share these tables, so
 * a member left out of its table would be neither read nor written, yet would still count in
 * comparisons.
 */
#pragma once

// The artifact record: the durable account of one piece of work done for a system,
// one JSON file in `.kivo/artifacts/<system id>`.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/record.hpp"

namespace workspace {

// The order must match the name array further down, which is tied to it by position alone:
// ReadyToPublish has value 3 and so takes the fourth name, "ready_to_publish".
enum class ArtifactStatus { Draft, ReadyForReview, Approved, ReadyToPublish, Published, Complete, Archived };

// One named text.
struct ArtifactEntry {
    // Keys need not be unique as far as this type goes: entries are kept in vectors, which hold
    // duplicates and preserve order.
    std::string key;
    std::string value;

    bool operator==(const ArtifactEntry&) const = default;

    // Appends the member `name` with `entries` as its value to the object `w` is writing.
    static void serialize_list_field(json::Writer& w, std::string_view name, const std::vector<ArtifactEntry>& entries);
};

// The type allows both, either or neither of `content` and `path` to be set.
struct Deliverable {
    std::string title;
    std::optional<std::string> content;
    std::optional<std::string> path;
    // A new deliverable starts visible, and its key may be absent when read.
    bool visible = true;
    bool operator==(const Deliverable&) const = default;
};

// Next-step actions, tagged by "type": start_task, run_automation, export, view.
struct StartTask {
    std::string prompt;
    bool operator==(const StartTask&) const = default;
};
struct RunAutomation {
    std::string automation_id;
    bool operator==(const RunAutomation&) const = default;
};
// Its tag in files is "export", not a form of this type's name.
struct ArtifactExport {
    std::string destination;
    bool operator==(const ArtifactExport&) const = default;
};
// Carries no data, so the tag alone says everything and two views always compare equal.
struct View {
    bool operator==(const View&) const = default;
};
using NextStepAction = std::variant<StartTask, RunAutomation, ArtifactExport, View>;

struct NextStep {
    std::string label;
    // StartTask is the variant's first alternative, so a default-constructed step holds a
    // start-task action with an empty prompt.
    NextStepAction action;
    bool operator==(const NextStep&) const = default;
};

// `system_id` names the folder and `id` the file when the record is saved, so both must be plain
// names by then, although nothing here enforces it.
struct Artifact {
    std::string id;
    std::string system_id;
    std::string task_summary;
    std::string artifact_type;
    // Unset and empty are different states, for this and the other optional texts: unset is
    // written as null, empty as "", and the two do not compare equal.
    std::optional<std::string> schema;
    std::optional<std::string> session_id;
    // Free text rather than an enum. A new record starts with "local", and the key may be absent
    // when read.
    std::string execution_target = "local";
    std::optional<std::string> branch_id;
    std::optional<std::string> snapshot_id;
    // A new record starts as a draft, but the table does not mark this field as defaulted, so the
    // initialiser does not stand in for a status missing from a file.
    ArtifactStatus status = ArtifactStatus::Draft;
    // Kept as text and compared as bytes when the library is listed, so newest-first follows real
    // time only while writers keep to one format.
    std::string created_at;
    std::string updated_at;
    // The six lists from here to `tags` may be left out when reading. They are also the last
    // fields, which gives the range for reading by position: 18 fields less these 6 leaves at
    // least 12 values.
    std::vector<ArtifactEntry> inputs;
    std::vector<ArtifactEntry> decisions;
    std::vector<Deliverable> deliverables;
    std::vector<ArtifactEntry> evidence;
    std::vector<NextStep> next_steps;
    std::vector<std::string> tags;

    // The timestamps count too, so a copy that differs only in `updated_at` is not equal.
    bool operator==(const Artifact&) const = default;

    // Reads one whole file text: an object (keys exact, unknown keys ignored, a field key
    // twice refused) or 12 to 18 values by position; only white space may follow.
    static std::expected<Artifact, json::Error> deserialize(std::string_view text);

    // The written form: every key in declared order, unset texts as null, indented by two
    // spaces per level, no line feed after the final "}".
    std::string to_written_form() const;
};

}  // namespace workspace

template <>
struct json::EnumNames<workspace::ArtifactStatus> {
    // The size must grow with the enum. Raising the 7 without adding a name still compiles and
    // leaves an empty name at the end.
    static constexpr std::array<std::string_view, 7> names{
        "draft", "ready_for_review", "approved", "ready_to_publish", "published", "complete", "archived"};
};

template <>
struct json::Record<workspace::ArtifactEntry> {
    static constexpr std::string_view name = "ArtifactEntry";
    static constexpr auto fields = std::make_tuple(json::field("key", &workspace::ArtifactEntry::key),
                                                   json::field("value", &workspace::ArtifactEntry::value));
};

template <>
struct json::Record<workspace::Deliverable> {
    using D = workspace::Deliverable;
    static constexpr std::string_view name = "Deliverable";
    // Keeps "content" and "path" in the output, as null when unset.
    static constexpr bool write_null_optionals = true;
    static constexpr auto fields =
        std::make_tuple(json::field("title", &D::title), json::field("content", &D::content),
                        json::field("path", &D::path), json::field("visible", &D::visible).defaulted());
};

template <>
struct json::Record<workspace::StartTask> {
    static constexpr std::string_view name = "StartTask";
    static constexpr auto fields = std::make_tuple(json::field("prompt", &workspace::StartTask::prompt));
};
template <>
struct json::Record<workspace::RunAutomation> {
    static constexpr std::string_view name = "RunAutomation";
    static constexpr auto fields =
        std::make_tuple(json::field("automation_id", &workspace::RunAutomation::automation_id));
};
template <>
struct json::Record<workspace::ArtifactExport> {
    static constexpr std::string_view name = "Export";
    static constexpr auto fields = std::make_tuple(json::field("destination", &workspace::ArtifactExport::destination));
};
template <>
struct json::Record<workspace::View> {
    static constexpr std::string_view name = "View";
    // An empty table, because a view has no keys of its own beside the tag.
    static constexpr auto fields = std::make_tuple();
};
template <>
struct json::TaggedUnion<workspace::NextStepAction> {
    static constexpr std::string_view name = "NextStepAction";
    static constexpr std::string_view tag = "type";
    // Matched to the variant's alternatives by position, so adding or moving one must be done in
    // both places: RunAutomation is index 1 and takes "run_automation".
    static constexpr std::array<std::string_view, 4> variants{"start_task", "run_automation", "export", "view"};
    static constexpr bool index_allowed = false;
};

template <>
struct json::Record<workspace::NextStep> {
    static constexpr std::string_view name = "NextStep";
    static constexpr auto fields = std::make_tuple(json::field("label", &workspace::NextStep::label),
                                                   json::field("action", &workspace::NextStep::action));
};

template <>
struct json::Record<workspace::Artifact> {
    using A = workspace::Artifact;
    static constexpr std::string_view name = "Artifact";
    static constexpr bool write_null_optionals = true;
    // The order here is part of the format: a field inserted in the middle shifts each later value
    // in records read by position. "artifact_type" and "execution_target" are defaulted but stand
    // before required fields, so by position they must still be given. A required field added
    // after "tags" would raise the minimum from 12 values to 19.
    static constexpr auto fields = std::make_tuple(
        json::field("id", &A::id), json::field("system_id", &A::system_id),
        json::field("task_summary", &A::task_summary), json::field("artifact_type", &A::artifact_type).defaulted(),
        json::field("schema", &A::schema), json::field("session_id", &A::session_id),
        json::field("execution_target", &A::execution_target).defaulted(), json::field("branch_id", &A::branch_id),
        json::field("snapshot_id", &A::snapshot_id), json::field("status", &A::status),
        json::field("created_at", &A::created_at), json::field("updated_at", &A::updated_at),
        json::field("inputs", &A::inputs).defaulted(), json::field("decisions", &A::decisions).defaulted(),
        json::field("deliverables", &A::deliverables).defaulted(), json::field("evidence", &A::evidence).defaulted(),
        json::field("next_steps", &A::next_steps).defaulted(), json::field("tags", &A::tags).defaulted());
};
