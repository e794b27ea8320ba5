/*
 * Brings two sources of evidence into one artifact form: the latest turns of transcripts, and the
 * records of the artifact library. Kind and state are judged from labels, statuses and plain
 * substring searches, so where several tests could match, their order decides. Transcript evidence
 * stays grouped by task position, while library records are converted one by one and sorted
 * afterwards.
 */
#include "desktop/control_plane/evidence.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop/control_plane/thread_text.hpp"

namespace desktop::control_plane {
namespace {

// Case matters here, so callers lower-case the haystack and pass lower-case needles. Matches
// inside longer words count: "latest" contains "test".
bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
    return std::ranges::any_of(needles, [&](std::string_view n) { return haystack.find(n) != std::string_view::npos; });
}

std::vector<ControlArtifact> task_evidence(const ControlTask& task, const SessionConversationPreview& preview) {
    std::vector<ControlArtifact> out;
    const auto& turns = preview.turns;
    const std::size_t take = std::min(turns.size(), kEvidenceTurnsPerTask);
    for (std::size_t k = 0; k < take; ++k) {
        // Walks back from the end: with 5 turns it takes indexes 4, 3 and 2. The number in the id
        // counts from the latest turn, so "-art-0" moves to a newer turn when the session grows.
        const auto& turn = turns[turns.size() - 1 - k];
        const auto content = turn_content(turn);
        // Kind and state are judged from the content that turn_content returns, while the artifact
        // carries turn.body.
        const auto kind = transcript_kind(turn.role_label, content);
        out.push_back(ControlArtifact{fmt::format("{}-art-{}", task.id, k), task.id, kind, turn.body,
                                      task.session_path, transcript_state(kind, content), turn.timestamp_label});
    }
    return out;
}

// The first match wins, so a completed record that mentions a test is a TestResult, not a
// HandoffNote.
ControlArtifactKind library_kind(const workspace::Artifact& record) {
    using K = ControlArtifactKind;
    if (text::ascii_lower(record.task_summary).find("test") != std::string::npos) return K::TestResult;
    std::string evidence;
    for (std::size_t i = 0; i < record.evidence.size(); ++i) {
        // The space keeps neighbouring values apart; otherwise "te" followed by "st" would read as
        // "test".
        if (i > 0) evidence.push_back(' ');
        evidence += record.evidence[i].value;
    }
    if (contains_any(text::ascii_lower(evidence), {"test", "assert"})) return K::TestResult;
    if (record.status == workspace::ArtifactStatus::Complete) return K::HandoffNote;
    if (std::ranges::any_of(record.deliverables, [](const auto& d) { return d.path.has_value(); }))
        return K::DecisionNote;
    return K::ToolLog;
}

// Takes the first deliverable that has a path, then the first evidence value, then the first
// decision. The task summary is the last resort, used when the record has none of these.
std::string library_summary(const workspace::Artifact& record) {
    for (const auto& d : record.deliverables)
        if (d.path) return *d.path;
    if (!record.evidence.empty()) return record.evidence.front().value;
    if (!record.decisions.empty()) return record.decisions.front().value;
    return record.task_summary;
}

ControlArtifactState library_state(workspace::ArtifactStatus status) {
    using S = workspace::ArtifactStatus;
    switch (status) {
        case S::Approved:
        case S::Published:
        case S::Complete:
        case S::Archived: return ControlArtifactState::Verified;
        // Any status not listed above counts as pending, including one added to the enum later.
        default: return ControlArtifactState::Pending;
    }
}

}  // namespace

ControlArtifactKind transcript_kind(std::string_view role_label, std::string_view content) {
    using K = ControlArtifactKind;
    if (role_label == "Compaction" || role_label == "Summary") return K::HandoffNote;
    if (role_label == "Bash") return K::BashResult;
    // The label search is case-sensitive and finds "Tool" anywhere in the label. The content
    // decides only between TestResult and ToolLog; the other labels settle the kind by themselves.
    if (role_label.find("Tool") != std::string_view::npos)
        return contains_any(text::ascii_lower(content), {"test", "passed", "assert"}) ? K::TestResult : K::ToolLog;
    if (role_label == "Assistant") return K::DecisionNote;
    return K::Transcript;
}

ControlArtifactState transcript_state(ControlArtifactKind kind, std::string_view content) {
    // Error words are checked before the kind, so a TestResult containing "1 failed" is Failed,
    // not Verified.
    if (contains_any(text::ascii_lower(content), {"error", "failed", "panic", "denied"})) return ControlArtifactState::Failed;
    return kind == ControlArtifactKind::Transcript ? ControlArtifactState::Pending : ControlArtifactState::Verified;
}

std::vector<std::vector<ControlArtifact>> transcript_artifacts(const std::vector<ControlTask>& tasks,
                                                               const PreviewMap& previews) {
    // Sized for all tasks, so out[i] always belongs to tasks[i]. With 8 tasks there are 8 lists:
    // the last two stay empty because of the limit, as does the list of a task without a preview.
    std::vector<std::vector<ControlArtifact>> out(tasks.size());
    for (std::size_t i = 0; i < std::min(tasks.size(), kEvidenceTasks); ++i) {
        auto found = previews.find(tasks[i].session_path);
        if (found != previews.end()) out[i] = task_evidence(tasks[i], found->second);
    }
    return out;
}

ControlArtifact library_artifact(const workspace::Artifact& record, std::string uri) {
    // The second field holds the session id, or the task summary if the record has none;
    // transcript artifacts put the task id there.
    return ControlArtifact{record.id,
                           record.session_id.value_or(record.task_summary),
                           library_kind(record),
                           library_summary(record),
                           std::move(uri),
                           library_state(record.status),
                           record.updated_at};
}

void sort_artifacts(std::vector<ControlArtifact>& list) {
    // Labels are compared as text, so the order is newest first only for labels whose text order
    // follows time: "9" comes before "10" here. Equal labels keep the order they came in.
    std::ranges::stable_sort(list, [](const ControlArtifact& a, const ControlArtifact& b) {
        return a.created_at_label > b.created_at_label;
    });
}

}  // namespace desktop::control_plane
