#pragma once

// Sending a composed prompt: queued when a run is in flight, else dispatched to the agent
// as a prompt task.

#include <optional>
#include <string>

#include "desktop/agent/prompt_route.hpp"
#include "desktop/app/desktop_task.hpp"

namespace desktop {

// Queues the prompt after checking that it can be sent (a target session whose provider
// has no usable key, or a new session without a usable default runtime, is refused with an
// error in the status line and nothing queued), empties the composer, and dispatches the
// oldest queued prompt when nothing is in flight, awaited or running; otherwise shows
// "Message queued. It will send after the current run finishes.".
std::optional<DesktopTask> send_or_queue_prompt(DesktopApp& app, const std::string& text,
                                                const std::optional<std::string>& target,
                                                const std::optional<PromptRoute>& route);

// Takes the oldest queued prompt and dispatches it: selects its target session, checks the
// route, records the delivery state and returns the prompt task. A prompt without a target
// goes to a new session even when a session is selected. A prompt that fails the check is
// kept as the failed prompt (with its session and route) for a retry; a blank one is
// dropped. No task for an empty queue or a failed check.
std::optional<DesktopTask> prompt_command(DesktopApp& app);

}  // namespace desktop
