/*
 * Turns the control plane's enum values into their stored texts. Six enums share one scheme: a
 * table whose positions follow the enumerators' numeric values, read through text_of. An action
 * target is handled in two parts, since action_target_kind says which alternative it holds and
 * stored_text gives that alternative's own text from the navigation overloads.
 */
#include "desktop/model/control_plane.hpp"

#include <array>

namespace desktop {
namespace {

// Uses the enumerator's number as the table index. A value past the end gives an empty view
// instead of reading outside the array, so an enumerator added without extending its table yields
// an empty text.
template <std::size_t N, typename E>
std::string_view text_of(const std::array<std::string_view, N>& texts, E value) {
    auto index = static_cast<std::size_t>(value);
    return index < N ? texts[index] : std::string_view{};
}

constexpr std::array<std::string_view, 4> kSeverityTexts{"healthy", "strained", "blocked", "critical"};

// Must keep the order of TriageDriver, because only the position links a text to its driver:
// AuthGaps has value 8 and so reads "auth_gaps". A list shorter than the declared size still
// compiles and leaves empty texts at its end.
constexpr std::array<std::string_view, 15> kDriverTexts{
    "nominal",          "heartbeat_blocked", "gateway_invalid",      "network_offline",
    "heartbeat_degraded", "blocked_tasks",   "readiness_blocked",    "readiness_attention",
    "auth_gaps",        "route_gaps",        "channel_blockers",     "approvals_waiting",
    "workers_need_attention", "doctrine_incomplete", "daily_learning_missing"};

constexpr std::array<std::string_view, 3> kReadinessTexts{"ready", "attention", "blocked"};

constexpr std::array<std::string_view, 11> kTaskStatusTexts{
    "intake",  "clarifying", "planned",   "ready",     "running",  "awaiting_approval",
    "blocked", "verifying",  "completed", "failed",    "archived"};

constexpr std::array<std::string_view, 5> kWorkerStatusTexts{"running", "healthy", "idle", "needs_attention",
                                                             "blocked"};

constexpr std::array<std::string_view, 6> kArtifactKindTexts{"transcript",    "tool_log",    "bash_result",
                                                             "decision_note", "test_result", "handoff_note"};

}  // namespace

std::string_view stored_text(TriageSeverity value) { return text_of(kSeverityTexts, value); }
std::string_view stored_text(TriageDriver value) { return text_of(kDriverTexts, value); }
std::string_view stored_text(ReadinessState value) { return text_of(kReadinessTexts, value); }
std::string_view stored_text(ControlTaskStatus value) { return text_of(kTaskStatusTexts, value); }
std::string_view stored_text(ControlWorkerStatus value) { return text_of(kWorkerStatusTexts, value); }
std::string_view stored_text(ControlArtifactKind value) { return text_of(kArtifactKindTexts, value); }

// The kind is needed beside the text, because the Automations tab and the Automations section
// differ only by the case of one letter.
std::string_view action_target_kind(const ControlActionTarget& target) {
    return std::holds_alternative<Tab>(target.variant()) ? "tab" : "control_section";
}

std::string_view stored_text(const ControlActionTarget& target) {
    // The lambda sees a plain Tab or ControlSection, so the call resolves to that enum's exact
    // overload and not back to this function.
    return std::visit([](auto value) { return stored_text(value); }, target.variant());
}

}  // namespace desktop
