#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "desktop/agent/prompt_route.hpp"
#include "desktop/app/credential_index.hpp"
#include "desktop/app/delivery_tracking.hpp"
#include "desktop/app/desktop_message.hpp"
#include "desktop/app/session_file_facts.hpp"
#include "desktop/app/settings_save.hpp"
#include "desktop/app/task_results.hpp"
#include "desktop/app/transcript_facts.hpp"
#include "desktop/common/workspace_trust.hpp"
#include "desktop/model/channel_binding.hpp"
#include "desktop/model/conversation_preview.hpp"
#include "desktop/model/navigation.hpp"
#include "desktop/model/security_state.hpp"
#include "workspace/memory_entry.hpp"

// The whole state of the desktop window. Built once from the start-up snapshot, changed only by
// DesktopApp::update on the main thread, read by title, theme and every view.

namespace desktop {

struct DesktopSnapshot;
struct DesktopTask;
class SessionListing;
struct SelectedRowMemo;
struct AgentProfileSummary;
struct ChannelBindingSummary;

// The one status line of the window.
struct StatusLine {
    std::string text;
    bool is_error = false;
    bool operator==(const StatusLine&) const = default;
};

// What a poll of a running session saw of its file, to tell a session still being written
// from one nobody writes any more.
struct RunningPoll {
    std::string path;
    std::optional<SessionFileStamp> file_stamp;
    std::uint8_t unchanged_polls = 0;
    bool operator==(const RunningPoll&) const = default;
};

// The selected session read with every turn, off the main thread; shared and never changed,
// so a view can keep reading it after the state has moved on.
struct FullTranscript {
    std::string path;
    std::shared_ptr<const SessionConversationPreview> preview;  // never null
    bool operator==(const FullTranscript&) const = default;
};

// The session file an every-turn read was asked for and, once the read has come back, that
// file as the read saw it.
struct TranscriptSource {
    std::string path;
    bool arrived = false;
    std::optional<SessionFileStamp> stamp;  // none: it could not be looked at
    bool operator==(const TranscriptSource&) const = default;
};

// "light" or "dark": the palette the toolkit and the views use.
enum class Palette : std::uint8_t { Light, Dark };

inline constexpr std::string_view ALL_AGENTS_LANE = "__all_agents__";
inline constexpr std::string_view UNASSIGNED_AGENT_LANE = "__unassigned_agent__";

// Everything the user can type or toggle before it is saved.
struct DesktopDrafts {
    // Navigation filters and composer.
    std::string session_filter;
    std::string workspace_focus;
    std::string selected_agent_lane{ALL_AGENTS_LANE};
    std::string chat_prompt;
    std::string attachment_input;
    std::vector<std::string> attachments;  // in the order added, no duplicates
    std::string credential_input;
    bool credential_masked = true;
    std::string session_name_draft;

    // Desktop defaults (Settings).
    std::string provider_preset_draft;
    std::string provider_draft;
    std::string model_draft;
    std::string base_url_draft;
    std::string api_key_draft;
    bool api_key_masked = true;
    std::string starter_agent_draft;
    std::string language_draft;
    std::string theme_draft;
    bool check_for_updates = false;
    bool skill_commands_enabled = false;

    // Agent profile editor (Agents).
    std::string agent_profile_id;
    std::string custom_agent_id;
    std::string agent_display_name;
    std::string agent_description;
    std::string agent_mode{"follow_main"};
    std::string agent_provider;
    std::string agent_model;
    std::string agent_skills;   // joined with "; "
    std::string agent_prompts;  // joined with "; "

    // Channel binding editor (Channels).
    std::string channel_binding_id;
    bool channel_enabled = false;
    std::string channel_agent_profile;
    std::unordered_map<std::string, ChannelFieldValue> channel_field_values;

    // Local bridge, security and gateway (Security, Settings).
    bool bridge_enabled = false;
    std::string bridge_port;
    std::string bridge_control_plane_url;
    std::string bridge_device_label;
    std::string security_profile;
    std::string sandbox_mode;
    bool default_permissive = false;
    bool allow_dangerous = false;
    bool browser_automation = false;
    bool conflict_guard = false;
    std::string scoped_directories;  // joined with "; "
    GatewayPreset gateway_preset = GatewayPreset::Disabled;
    bool gateway_advanced = false;
    std::string gateway_custom_url;
    std::string global_skill_paths;   // joined with "; "
    std::string project_skill_paths;  // joined with "; "

    bool operator==(const DesktopDrafts&) const = default;

    // The drafts of a snapshot: saved values copied, typed fields empty, the starter agent's
    // profile (else the first, else "main") and the first binding loaded into their editors.
    static DesktopDrafts from_snapshot(const DesktopSnapshot& snapshot);
};

struct DesktopApp {
    // The snapshot, replaced whole by each SnapshotLoaded; never null.
    std::shared_ptr<const DesktopSnapshot> snapshot;
    // Which providers have a usable credential; rebuilt with every load; never null.
    std::shared_ptr<const CredentialIndex> credentials;
    std::string selected_control_system;

    DesktopDrafts drafts;

    // Selection, transcript and the prompt queue.
    std::optional<std::string> selected_session;
    bool session_selection_cleared = false;
    // The last every-turn read that arrived; shown instead of the snapshot's preview while its
    // path is selected (shown_transcript).
    std::optional<FullTranscript> full_transcript;
    // The every-turn read last asked for: its session and, once known, that file as the read
    // saw it (TranscriptLoaded) or as a later reload saw it unchanged. A selection that differs
    // from it asks for a new read (take_transcript_task).
    std::optional<TranscriptSource> transcript_source;
    std::uint64_t transcript_generation = 0;
    std::deque<QueuedPrompt> prompt_queue;
    bool fresh_session_pending = false;
    // A send's attachments are being read; another send waits until its text is composed.
    // Holds the composer as it was sent, so what is typed meanwhile is not cleared with it.
    struct ComposerAtSend {
        std::string chat_prompt;
        std::string attachment_input;
        std::vector<std::string> attachments;
        bool operator==(const ComposerAtSend&) const = default;
    };
    std::optional<ComposerAtSend> composing_prompt;

    // Delivery tracking of the last dispatched prompt.
    DeliveryTracking delivery;
    // The polling of the running session; kept after the polling stops so that a reload of
    // the same unchanged file does not start it again.
    std::optional<RunningPoll> running_poll;

    // Task results and the status line.
    std::optional<StatusLine> status;
    std::optional<StatusLine> defaults_feedback;
    std::optional<DesktopConnectionReport> connection_report;
    std::optional<VerifyProfileRecommendation> verification;
    std::optional<std::string> verification_error;
    // The last look at the workspace's own programs and whether the user trusts them.
    std::optional<WorkspaceTrustScan> workspace_trust;
    // The window asks once whether to trust a workspace whose programs are untrusted.
    bool trust_question_open = false;
    bool trust_question_asked = false;

    // Navigation and in-flight flags.
    Tab selected_tab = Tab::Chat;
    ControlSection control_section = ControlSection::Overview;
    workspace::MemoryEntryKind memory_partition = workspace::MemoryEntryKind::ProjectContext;
    bool sidebar_collapsed = true;
    bool inspector_collapsed = true;
    bool refreshing = false;
    // A save finished while a reload ran: reload once more when that one ends.
    bool reload_after_save = false;
    // The settings save whose task runs; another save waits until it has ended.
    std::optional<SaveSettingsTask> settings_save;
    // Where the settings editors write.
    settings::SettingsPaths settings_paths;
    bool session_command_in_flight = false;
    bool credential_in_flight = false;
    bool connection_test_in_flight = false;
    bool verification_loading = true;
    // A verification load was asked for while one ran; it starts when that one ends.
    bool verification_rerun_pending = false;

    // A text update asks the window to place on the clipboard (the toolkit's clipboard lives
    // on the main thread); the window takes it after the update and answers with
    // ClipboardWritten.
    struct ClipboardWrite {
        std::string text;
        std::string success;  // the status text when the copy works
        bool operator==(const ClipboardWrite&) const = default;
    };
    std::optional<ClipboardWrite> clipboard_write;

    // The filtered session rows and profile groups, kept until what they read changes
    // (session_listing.hpp); made on first use.
    mutable std::shared_ptr<SessionListing> session_listing;
    // The facts of the selected preview, found once per preview (transcript_facts()).
    struct TranscriptFactsMemo {
        std::shared_ptr<const DesktopSnapshot> snapshot;  // keeps `preview` alive
        const SessionConversationPreview* preview = nullptr;
        TranscriptFacts facts;
    };
    mutable std::shared_ptr<const TranscriptFactsMemo> transcript_facts_memo;
    // The selected session's row (routes.hpp `selected_session_row`); made on first use.
    mutable std::shared_ptr<SelectedRowMemo> selected_row_memo;

    // The state of the start-up snapshot and the one task issued at start (the look at the
    // workspace's trust, which leads to the verification recommendation).
    struct Created;
    static Created create(std::shared_ptr<const DesktopSnapshot> snapshot,
                          std::shared_ptr<const CredentialIndex> credentials);

    // Applies one message; returns the background task it starts, if any.
    std::optional<DesktopTask> update(DesktopMessage message);

    // "varnock · {tab}" in the interface language.
    std::string title() const;
    // The palette of the theme draft, else of the saved theme; only Light gives Light.
    Palette theme() const;
    // The interface language: the language draft when not blank, else the saved language.
    bool is_chinese() const;
    std::string localized(std::string_view english, std::string_view chinese) const;

    // Sets session_name_draft to the selected row's title, "" when there is none.
    void sync_session_name();
    // The snapshot's compact preview of a session; null when the snapshot has none.
    const SessionConversationPreview* preview_of(const std::optional<std::string>& path) const;
    // The preview of the selected session.
    const SessionConversationPreview* selected_preview() const { return preview_of(selected_session); }
    // What the views read of the selected preview on every pass; none when there is no preview.
    std::optional<TranscriptFacts> transcript_facts() const;
    // The transcript the Chat page shows: the every-turn read of the selected session once it
    // has arrived, else its preview (sharing the snapshot); null when there is neither. Equal
    // pointers hold equal turns, so the pointer is the transcript's identity.
    std::shared_ptr<const SessionConversationPreview> shown_transcript() const;
    // Keeps the selected control system only when listed, else falls back; then keeps the
    // memory partition only when the system's workbench lists it.
    void normalize_control_system();
    // The path of the first session row of the lane, in list order.
    std::optional<std::string> select_session_agent_lane(std::string_view lane) const;

    // Load an editor from a profile or binding of that id; another id changes nothing.
    static void select_agent_profile(DesktopDrafts& drafts, const std::vector<AgentProfileSummary>& profiles,
                                     std::string_view id);
    static void select_channel_binding(DesktopDrafts& drafts, const std::vector<ChannelBindingSummary>& bindings,
                                       std::string_view id);
};

// Whether a session row belongs to an agent lane ("__all_agents__", "__unassigned_agent__"
// or a profile id; the lane is trimmed, an empty lane holds every row).
struct SessionRow;
bool agent_lane_matches(const std::vector<AgentProfileSummary>& profiles, const SessionRow& row, std::string_view lane);

}  // namespace desktop
