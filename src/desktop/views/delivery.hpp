#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/app/desktop_app.hpp"
#include "desktop/views/view_context.hpp"

// What happens to a prompt between Send and its appearance in the stored session: the delivery
// label, the bubbles of prompts not yet written and of the reply in progress, and the queued
// prompts of the thread on screen.

namespace desktop::views {

// "Dispatching", "Accepted", "Awaiting write", "Running", "Needs retry" or "Live"; `transcript`
// holds the facts of the selected transcript, none when there is no transcript.
std::string delivery_state_label(const DesktopApp& app, const std::optional<TranscriptFacts>& transcript);
// The same for the selected transcript.
std::string delivery_state_label(const DesktopApp& app);

// A user prompt not yet in the transcript: right-aligned, at most 760 wide, with `state_label`.
Element pending_user_bubble(const DesktopApp& app, std::string_view prompt, std::string_view state_label);

// The reply being written, with `note` as its body; no width limit, left-aligned.
Element pending_reply_bubble(const DesktopApp& app, std::string_view note);

// Walks the prompt queue front to back.
struct PendingPromptCursor {
    std::deque<QueuedPrompt>::const_iterator next;
    std::deque<QueuedPrompt>::const_iterator end;

    explicit PendingPromptCursor(const std::deque<QueuedPrompt>& queue) : next(queue.begin()), end(queue.end()) {}
};

// The next queued prompt of the thread on screen: its target equals the selected session, or
// it has none while no session is selected. Null at the end.
const QueuedPrompt* next_pending_prompt(PendingPromptCursor& cursor, const DesktopApp& app);

// How many queued prompts belong to the thread on screen.
std::size_t count_pending_prompts(const std::deque<QueuedPrompt>& queue, const DesktopApp& app);

}  // namespace desktop::views
