/*
 * Holds the data of the operator's view as plain values that compare member by member.
 * ControlPlaneSnapshot gathers the lists, and its optional triage names a severity, the drivers
 * behind it and a target to open. The enums with a stored_text overload depend on their
 * declaration order, since control_plane.cpp uses the numeric value as a table index. Tasks,
 * workers, artifacts and approvals refer to one another by id or title strings, not by pointers,
 * so copying a snapshot leaves no dangling links.
 */
#pragma once

// The operator's view of the workspace: triage, readiness checks, tasks, workers, evidence
// artifacts and approvals, derived whole on every snapshot load.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/model/navigation.hpp"

namespace desktop {

// The numeric order runs from Healthy at 0 to Critical at 3 and is also the index into the
// severity texts.
enum class TriageSeverity : std::uint8_t { Healthy, Strained, Blocked, Critical };

// A new driver needs its text at the same position in kDriverTexts. Inserting one in the middle
// without that would give every later driver its neighbour's text.
enum class TriageDriver : std::uint8_t {
    Nominal,
    HeartbeatBlocked,
    GatewayInvalid,
    NetworkOffline,
    HeartbeatDegraded,
    BlockedTasks,
    ReadinessBlocked,
    ReadinessAttention,
    AuthGaps,
    RouteGaps,
    ChannelBlockers,
    ApprovalsWaiting,
    WorkersNeedAttention,
    DoctrineIncomplete,
    DailyLearningMissing,
};

// Where the operator should go to act: a top-level tab or a workbench section.
struct ControlActionTarget : std::variant<Tab, ControlSection> {
    using Variant = std::variant<Tab, ControlSection>;
    using Variant::Variant;

    // Hands std::visit and std::holds_alternative the std::variant base itself. It is a reference
    // into this object, so it must not outlive the target.
    const Variant& variant() const { return *this; }
};

struct ControlPlaneTriage {
    TriageSeverity severity = TriageSeverity::Healthy;
    TriageDriver primary_driver = TriageDriver::Nominal;
    // Empty in a default-constructed triage even though primary_driver is already Nominal, so
    // check for emptiness before reading the front.
    std::vector<TriageDriver> drivers;  // the primary driver first
    ControlActionTarget action_target{Tab::Chat};

    // The target compares through its variant base, where the held alternative counts too:
    // Tab::Automations and ControlSection::Automations are unequal.
    bool operator==(const ControlPlaneTriage&) const = default;
};

enum class ReadinessState : std::uint8_t { Ready, Attention, Blocked };

struct ReadinessCheck {
    std::string title;
    std::string detail;
    ReadinessState state = ReadinessState::Ready;
    Tab action_tab = Tab::Chat;

    bool operator==(const ReadinessCheck&) const = default;
};

// Values 0 to 10 index kTaskStatusTexts, so a reordering here must be repeated there.
enum class ControlTaskStatus : std::uint8_t {
    Intake,
    Clarifying,
    Planned,
    Ready,
    Running,
    AwaitingApproval,
    Blocked,
    Verifying,
    Completed,
    Failed,
    Archived,
};

struct ControlTask {
    std::string id;
    std::string session_id;
    std::string session_path;
    std::string workspace_path;
    std::string title;
    std::string workspace;
    std::string owner;
    std::string runtime_label;
    ControlTaskStatus status = ControlTaskStatus::Intake;
    std::string priority;
    std::string next_action;
    // Absent and present but empty are different values, also when two tasks are compared.
    std::optional<std::string> blocked_reason;
    std::string acceptance_criteria;
    std::uint64_t artifact_count = 0;
    std::int64_t updated_at_ms = 0;

    bool operator==(const ControlTask&) const = default;
};

enum class ControlWorkerStatus : std::uint8_t { Running, Healthy, Idle, NeedsAttention, Blocked };

struct ControlWorker {
    std::string id;
    std::string agent_name;
    std::string runtime_label;
    ControlWorkerStatus status = ControlWorkerStatus::Running;
    std::string task_title;
    std::uint64_t attempt_count = 0;
    std::uint64_t max_attempts = 0;
    std::string heartbeat_label;
    std::string reflection;

    bool operator==(const ControlWorker&) const = default;
};

struct ControlApproval {
    std::string id;
    std::string title;
    std::string reason;
    std::string task_title;
    Tab action_tab = Tab::Chat;

    bool operator==(const ControlApproval&) const = default;
};

enum class ControlArtifactKind : std::uint8_t { Transcript, ToolLog, BashResult, DecisionNote, TestResult, HandoffNote };

// Unlike the artifact kind, this state has no stored_text overload declared in this header.
enum class ControlArtifactState : std::uint8_t { Verified, Pending, Failed };

struct ControlArtifact {
    std::string id;
    std::string task_id;
    ControlArtifactKind kind = ControlArtifactKind::Transcript;
    std::string summary;
    std::string uri;
    ControlArtifactState state = ControlArtifactState::Verified;
    std::string created_at_label;

    bool operator==(const ControlArtifact&) const = default;
};

struct ControlPlaneSnapshot {
    // An empty optional means no triage was set, which is distinct from a default triage that
    // reads as Healthy and Nominal.
    std::optional<ControlPlaneTriage> triage;
    std::vector<ReadinessCheck> readiness;
    std::vector<ControlTask> tasks;
    std::vector<ControlWorker> workers;
    std::vector<ControlArtifact> artifacts;
    std::vector<ControlApproval> approvals;

    bool operator==(const ControlPlaneSnapshot&) const = default;
};

// The stored texts of the enumerations: lower-case snake case ("awaiting_approval").
std::string_view stored_text(TriageSeverity value);
// The views point at string literals, so callers may keep them without copying. A value outside
// the enum gives an empty view.
std::string_view stored_text(TriageDriver value);
std::string_view stored_text(ReadinessState value);
std::string_view stored_text(ControlTaskStatus value);
std::string_view stored_text(ControlWorkerStatus value);
std::string_view stored_text(ControlArtifactKind value);

// "tab" or "control_section".
std::string_view action_target_kind(const ControlActionTarget& target);

// The stored text of the tab or section the target holds.
std::string_view stored_text(const ControlActionTarget& target);

}  // namespace desktop
