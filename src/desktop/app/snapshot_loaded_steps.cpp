// Delivery tracking after a reload: an awaited prompt is waited for with delayed reloads and
// given up after AWAITED_RELOAD_LIMIT of them; a session whose last user turn is unanswered
// is polled while something can still write to it; then the prompt queue is served, or the
// verification recommendation reloaded.

#include "desktop/app/snapshot_loaded_steps.hpp"

#include <algorithm>

#include "desktop/app/delivery_reading.hpp"
#include "desktop/app/delivery_texts.hpp"
#include "desktop/app/followed_sessions.hpp"
#include "desktop/app/prompt_dispatch.hpp"
#include "desktop/app/verification_update.hpp"
#include "desktop/common/path_compare.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop {
namespace {

constexpr std::string_view kGiveUpEnglish =
    "Prompt dispatch was acknowledged, but the message never appeared in the visible session timeline. The run "
    "likely failed before persistence or switched threads.";
constexpr std::string_view kGiveUpChinese =
    "消息已被接受，但始终没有出现在当前可见会话时间线中。运行很可能在落盘前失败，或切换到了别的线程。";

bool awaited_visible(DesktopApp& app) {
    const std::string prompt(*app.delivery.awaited_prompt());
    if (prompt_visible_in_transcript(app, app.selected_session, prompt)) return true;
    auto found = awaiting_prompt_preview(app, prompt);
    if (!found) return false;
    app.selected_session = std::move(found);
    return prompt_visible_in_transcript(app, app.selected_session, prompt);
}

void give_up_awaited(DesktopApp& app) {
    std::string notice(app.localized(kGiveUpEnglish, kGiveUpChinese));
    if (const auto& id = app.delivery.awaited_session_id()) notice += session_id_line(app, *id);
    app.delivery.give_up(app.selected_session);
    app.status = StatusLine{std::move(notice), true};
}

// The delivery state the selected transcript shows once nothing is awaited.
void settle_from_transcript(DesktopApp& app) {
    if (const SessionConversationPreview* preview = app.selected_preview()) {
        const auto& turns = preview->turns;
        if (assistant_error_after_last_user_turn(turns)) return app.delivery.settle_needs_retry();
        if (last_user_turn(turns)) return app.delivery.settle_running(app.selected_session);
    }
    app.delivery.settle_idle();
}

bool is_live(const std::vector<std::string>& live_sessions, const std::string& path) {
    return std::ranges::any_of(live_sessions, [&](const std::string& live) { return paths_equivalent(live, path); });
}

// Whether the running session is worth another poll: a run of this desktop still writes to
// it, or its file changed since the last poll, or fewer than the limit of unchanged polls
// have passed.
// A file the reload did not look at counts as changed: one poll more, whose reload looks at it.
bool keep_polling(DesktopApp& app, const std::vector<std::string>& live_sessions, const SessionFileFacts& files) {
    const std::string& path = *app.delivery.running_session();
    const std::optional<SessionFileStamp>* seen = files.find(path);
    if (!app.running_poll || app.running_poll->path != path) {
        app.running_poll = RunningPoll{path, seen ? *seen : std::nullopt, 0};
        return true;
    }
    RunningPoll& poll = *app.running_poll;
    if (is_live(live_sessions, path) || !seen || *seen != poll.file_stamp) {
        if (seen) poll.file_stamp = *seen;
        poll.unchanged_polls = 0;
        return true;
    }
    if (poll.unchanged_polls < RUNNING_POLL_UNCHANGED_LIMIT) ++poll.unchanged_polls;
    return poll.unchanged_polls < RUNNING_POLL_UNCHANGED_LIMIT;
}

enum class PollOutcome { Again, Ended, Failed };

bool ended_in_error(const DesktopApp& app, const std::optional<std::string>& run) {
    const SessionConversationPreview* preview = app.preview_of(run);
    return preview && assistant_error_after_last_user_turn(preview->turns);
}

// Polls the running session once more, or ends the polling; a run that ended in an assistant
// error keeps the queue waiting.
PollOutcome poll_running(DesktopApp& app, const std::vector<std::string>& live_sessions, const SessionFileFacts& files) {
    const SessionConversationPreview* preview = app.preview_of(app.delivery.running_session());
    if (!preview || !last_user_turn(preview->turns)) {
        app.delivery.stop_polling();
        if (preview && assistant_error_after_last_user_turn(preview->turns)) return PollOutcome::Failed;
        return PollOutcome::Ended;
    }
    // Only Running holds a running session, so the phase needs no change while polling.
    const bool selected = app.delivery.running_session() == app.selected_session;
    if (!keep_polling(app, live_sessions, files)) {
        // Nothing writes to the session any more: it only looks unanswered.
        if (selected)
            app.delivery.settle_idle();
        else
            app.delivery.stop_polling();
        return PollOutcome::Ended;
    }
    return PollOutcome::Again;
}

}  // namespace

UpdateResult continue_after_reload(DesktopApp& app, const std::vector<std::string>& live_sessions,
                                   const SessionFileFacts& files) {
    // The run the last reloads followed; the selected transcript may show it ended below.
    const std::optional<std::string> followed_run = app.delivery.running_session();
    // A prompt still being handed to the agent is followed once its task reports back.
    if (app.delivery.prompt_in_flight()) {
        app.fresh_session_pending = false;
        app.sync_session_name();
        return start_verification(app);
    }
    if (app.delivery.awaited_prompt()) {
        if (!awaited_visible(app)) {
            if (app.delivery.awaited_reloads() < AWAITED_RELOAD_LIMIT) {
                app.delivery.await_write();
                app.refreshing = true;
                app.fresh_session_pending = false;
                app.sync_session_name();
                return DelayedReloadTask{.also_preview = followed_sessions(app)};
            }
            give_up_awaited(app);
        } else {
            settle_from_transcript(app);
        }
    } else {
        settle_from_transcript(app);
    }
    app.fresh_session_pending = false;
    app.sync_session_name();
    PollOutcome poll = app.delivery.running_session() ? poll_running(app, live_sessions, files) : PollOutcome::Ended;
    if (poll == PollOutcome::Ended && !app.delivery.running_session() && ended_in_error(app, followed_run))
        poll = PollOutcome::Failed;
    if (poll == PollOutcome::Again) {
        app.refreshing = true;
        return DelayedReloadTask{.also_preview = followed_sessions(app)};
    }
    if (poll == PollOutcome::Ended && !app.prompt_queue.empty()) return prompt_command(app);
    return start_verification(app);
}

}  // namespace desktop
