/*
 * Renders the snapshot of one build as JSON and saves it. serialize_control_plane_state goes
 * through the snapshot in a fixed order and hands each part to a small function that adds one
 * complete object to the shared json::Writer, so the order of the calls is the order of the
 * members. persist makes sure of the directory first, then passes the finished text to
 * write_control_file. Failures come back as text in the std::expected.
 */
#include "desktop/control_plane/state_file.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "desktop/control_plane/file_write.hpp"
#include "workspace/workspace_dirs.hpp"
#include "json/writer.hpp"
#include "platform/environment.hpp"

namespace desktop::control_plane {
namespace {

void text(json::Writer& w, std::string_view key, std::string_view value) {
    w.key(key);
    w.string(value);
}

void write_triage(json::Writer& w, const ControlPlaneTriage& t) {
    w.begin_object();
    text(w, "severity", stored_text(t.severity));
    text(w, "primary_driver", stored_text(t.primary_driver));
    w.key("drivers");
    w.begin_array();
    for (auto driver : t.drivers) w.string(stored_text(driver));
    w.end_array();
    // Kind and value come from the same action target, so the two members have to be written as a
    // pair.
    text(w, "action_target_kind", action_target_kind(t.action_target));
    text(w, "action_target_value", stored_text(t.action_target));
    w.end_object();
}

void write_check(json::Writer& w, const ReadinessCheck& c) {
    w.begin_object();
    text(w, "title", c.title);
    text(w, "detail", c.detail);
    text(w, "state", stored_text(c.state));
    text(w, "action_tab", stored_text(c.action_tab));
    w.end_object();
}

void write_task(json::Writer& w, const ControlTask& t) {
    w.begin_object();
    text(w, "id", t.id);
    text(w, "session_id", t.session_id);
    text(w, "session_path", t.session_path);
    text(w, "workspace_path", t.workspace_path);
    text(w, "title", t.title);
    text(w, "workspace", t.workspace);
    text(w, "owner", t.owner);
    text(w, "runtime_label", t.runtime_label);
    text(w, "status", stored_text(t.status));
    text(w, "priority", t.priority);
    text(w, "next_action", t.next_action);
    // A missing reason is written as null, so the member is present in every task object.
    w.key("blocked_reason");
    if (t.blocked_reason) w.string(*t.blocked_reason);
    else w.null();
    text(w, "acceptance_criteria", t.acceptance_criteria);
    w.key("artifact_count");
    w.u64(t.artifact_count);
    w.key("updated_at_ms");
    // Signed, unlike the counts, because a time in milliseconds may lie before the epoch.
    w.i64(t.updated_at_ms);
    w.end_object();
}

void write_worker(json::Writer& w, const ControlWorker& k) {
    w.begin_object();
    text(w, "id", k.id);
    text(w, "agent_name", k.agent_name);
    text(w, "runtime_label", k.runtime_label);
    text(w, "status", stored_text(k.status));
    text(w, "task_title", k.task_title);
    w.key("attempt_count");
    w.u64(k.attempt_count);
    w.key("max_attempts");
    w.u64(k.max_attempts);
    text(w, "heartbeat_label", k.heartbeat_label);
    text(w, "reflection", k.reflection);
    w.end_object();
}

void write_approval(json::Writer& w, const ControlApproval& a) {
    w.begin_object();
    text(w, "id", a.id);
    text(w, "title", a.title);
    text(w, "reason", a.reason);
    text(w, "task_title", a.task_title);
    text(w, "action_tab", stored_text(a.action_tab));
    w.end_object();
}

// Writes one array member. An empty vector still gives the key with an empty array. write_item
// must write exactly one JSON value per call, since each call supplies one element.
template <class T, class F>
void write_list(json::Writer& w, std::string_view key, const std::vector<T>& items, F write_item) {
    w.key(key);
    w.begin_array();
    for (const auto& item : items) write_item(w, item);
    w.end_array();
}

}  // namespace

std::string serialize_control_plane_state(const ControlPlaneSnapshot& snapshot, std::string_view system_id,
                                          std::int64_t generated_at_ms) {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    text(w, "schema", kControlPlaneSchema);
    text(w, "system_id", system_id);
    w.key("generated_at_ms");
    w.i64(generated_at_ms);
    // Without a triage the member is null, not left out.
    w.key("triage");
    if (snapshot.triage) write_triage(w, *snapshot.triage);
    else w.null();
    write_list(w, "readiness", snapshot.readiness, write_check);
    write_list(w, "tasks", snapshot.tasks, write_task);
    write_list(w, "workers", snapshot.workers, write_worker);
    write_list(w, "approvals", snapshot.approvals, write_approval);
    w.end_object();
    return out;
}

std::expected<void, std::string> persist(const DesktopContext& context, const ControlPlaneSnapshot& snapshot,
                                         std::int64_t now_ms) {
    const std::filesystem::path target(context.control_plane_state_path);
    const auto parent = target.parent_path();
    // A bare file name such as "state.json" has an empty parent path and is refused here, before
    // anything is created or written.
    if (parent.empty()) return std::unexpected(std::string("control-plane state has no parent directory"));
    // The error text is reworded to name the control-plane directory. "create " has seven
    // characters, which substr(7) cuts off: "create /a/b: denied" becomes "create control-plane
    // directory /a/b: denied". Any other message is kept whole behind a prefix. A change to the
    // prefix needs the same change to the 7.
    if (auto made = workspace::make_workspace_dirs(parent); !made)
        return std::unexpected(made.error().starts_with("create ")
                                   ? fmt::format("create control-plane directory {}", made.error().substr(7))
                                   : fmt::format("control-plane state not written: {}", made.error()));
    // Reached once the directory step has succeeded. The result of the write, error text included,
    // goes to the caller unchanged.
    return write_control_file(context.control_plane_state_path,
                              serialize_control_plane_state(snapshot, context.active_system_id, now_ms));
}

}  // namespace desktop::control_plane
