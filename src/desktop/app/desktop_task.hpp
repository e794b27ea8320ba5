#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/app/app_state.hpp"
#include "desktop/app/desktop_message.hpp"
#include "desktop/app/live_runs.hpp"
#include "desktop/app/snapshot_load.hpp"

// Background work as data. `update` returns at most one DesktopTask: a small struct holding
// copies of what the work needs (paths, texts, ids), never references into the state. `run`
// performs it on a worker of the pool, blocking that worker, and ends in exactly one message
// that the runner hands back to update on the main thread. Update tests compare the returned
// task; only a few tests run tasks for real.

namespace desktop {

// Loads the snapshot now. `explicit_refresh` is set for the user's Refresh: only then does
// the reload re-derive every draft from the new snapshot. `also_preview`: the sessions the
// window follows that the previewed rows left out (followed_sessions).
struct ReloadSnapshotTask {
    bool explicit_refresh = false;
    std::vector<std::string> also_preview;
    bool operator==(const ReloadSnapshotTask&) const = default;
};

// Waits `delay` on its worker, then loads the snapshot (delivery tracking).
struct DelayedReloadTask {
    std::chrono::milliseconds delay{450};
    std::vector<std::string> also_preview;
    bool operator==(const DelayedReloadTask&) const = default;
};

// Dispatches one prompt to the agent (the oldest queued prompt).
struct PromptTask {
    std::string text;
    std::optional<std::string> session;  // absent: the agent creates a new session
    std::optional<PromptRoute> route;
    std::string cwd;
    bool operator==(const PromptTask&) const = default;
};

// Starts a new session, branched from `parent` when given.
struct NewSessionTask {
    std::optional<std::string> parent;
    std::optional<PromptRoute> route;
    std::string cwd;
    bool operator==(const NewSessionTask&) const = default;
};

// Renames a session (the agent's current one when `session` is absent).
struct RenameSessionTask {
    std::string name;
    std::optional<std::string> session;
    std::string cwd;
    bool operator==(const RenameSessionTask&) const = default;
};

// Stores an API key for a provider in auth.json.
struct SaveCredentialTask {
    std::string provider;
    std::string key;
    bool operator==(const SaveCredentialTask&) const = default;
};

// Removes the default provider's stored credential from auth.json.
struct ForgetCredentialTask {
    std::string provider;
    bool operator==(const ForgetCredentialTask&) const = default;
};

// Probes the provider route being edited in Settings.
struct ConnectionTestTask {
    DesktopDrafts drafts;
    bool operator==(const ConnectionTestTask&) const = default;
};

// Asks the workspace's ./verify helper for a recommendation, run in `cwd`, when the helper's
// SHA-256 still is `program_sha256` (the digest the user trusted).
struct VerifyRecommendationTask {
    std::string cwd;
    std::string program_sha256;
    bool operator==(const VerifyRecommendationTask&) const = default;
};

// Reads a session file with every turn (the selected session's transcript).
struct TranscriptTask {
    std::string path;
    std::uint64_t generation = 0;
    bool operator==(const TranscriptTask&) const = default;
};

// Looks at the workspace's programs and the stored trust decisions; with `trust`, first
// records the programs as they are now as trusted.
struct WorkspaceTrustTask {
    std::string cwd;
    bool trust = false;
    bool operator==(const WorkspaceTrustTask&) const = default;
};

// Shows a path in the file manager (the opener may wait on a child).
struct OpenPathTask {
    std::string path;
    bool operator==(const OpenPathTask&) const = default;
};

// Composes the prompt text of a send: reads each attached path and describes it before the
// (trimmed) message. The session and route the send chose come back with the result.
struct ComposePromptTask {
    std::string message;
    std::vector<std::string> attachments;
    std::optional<std::string> session;
    std::optional<PromptRoute> route;
    bool operator==(const ComposePromptTask&) const = default;
};

struct DesktopTask : std::variant<ReloadSnapshotTask, DelayedReloadTask, PromptTask, NewSessionTask,
                                  RenameSessionTask, SaveCredentialTask, ForgetCredentialTask,
                                  ConnectionTestTask, VerifyRecommendationTask, TranscriptTask,
                                  WorkspaceTrustTask, SaveSettingsTask,
                                  OpenPathTask, ComposePromptTask> {
    using variant::variant;
    const variant& as_variant() const { return *this; }
};

// What tasks may use besides their own data. Every member is safe to call from any worker.
struct Services {
    // Hands a message to the main loop; dropped once the loop has shut down. For work that
    // outlives its task (an agent's event watcher).
    std::function<void(DesktopMessage)> post = [](DesktopMessage) {};
    // Blocks the calling worker; tests shorten it.
    std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d);
    };
    // Where a reload takes the context and the sections from.
    SnapshotSources snapshot_sources = standard_snapshot_sources();
    // Where the agent executable is looked for (beside this program unless a test points it
    // at a stand-in); the task's working directory is the workspace searched.
    agent::AgentLocator agent_locator;
    // The agent runs still going; reloads report their sessions.
    std::shared_ptr<LiveRuns> live_runs = std::make_shared<LiveRuns>();
    // The workspace's verification helper, run in the task's directory.
    std::filesystem::path verify_program = "./verify";
    // The trust decisions; the agent directory's store when absent.
    std::optional<std::filesystem::path> trust_store;
};

// Performs the task on the calling thread and returns its one result message.
DesktopMessage run(const DesktopTask& task, Services& services);

// Tasks that may wait long (agent exchanges, the verification helper, the opener's child, a
// settings save waiting on the auth.json lock): the runner gives them a thread of their own so
// they never hold the pool that reloads need.
bool runs_long(const DesktopTask& task);

// One runner per task kind, each in its feature's file.
DesktopMessage run_task(const ReloadSnapshotTask& task, Services& services);
DesktopMessage run_task(const DelayedReloadTask& task, Services& services);
DesktopMessage run_task(const PromptTask& task, Services& services);
DesktopMessage run_task(const NewSessionTask& task, Services& services);
DesktopMessage run_task(const RenameSessionTask& task, Services& services);
DesktopMessage run_task(const SaveCredentialTask& task, Services& services);
DesktopMessage run_task(const ForgetCredentialTask& task, Services& services);
DesktopMessage run_task(const ConnectionTestTask& task, Services& services);
DesktopMessage run_task(const VerifyRecommendationTask& task, Services& services);
DesktopMessage run_task(const WorkspaceTrustTask& task, Services& services);
DesktopMessage run_task(const SaveSettingsTask& task, Services& services);
DesktopMessage run_task(const OpenPathTask& task, Services& services);
DesktopMessage run_task(const TranscriptTask& task, Services& services);
DesktopMessage run_task(const ComposePromptTask& task, Services& services);

// The transcript read the last update asked for, if any; taken once, so the loop starts it
// beside the update's own task.
std::optional<DesktopTask> take_transcript_task(DesktopApp& app);

// The clipboard write the last update asked for, if any; taken once.
std::optional<DesktopApp::ClipboardWrite> take_clipboard_write(DesktopApp& app);

struct DesktopApp::Created {
    DesktopApp app;
    std::optional<DesktopTask> task;
};

}  // namespace desktop
