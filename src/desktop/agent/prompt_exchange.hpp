#pragma once

// The prompt exchange: the child gets the prompt, the desktop waits only for the
// acknowledgement, and a detached watcher thread follows the rest of the run.

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/agent/agent_process.hpp"
#include "desktop/agent/prompt_route.hpp"

namespace desktop::agent {

// Starts an agent on `session_path` (or, without one, a new session with `route`),
// writes the prompt request and reads the output, noting automatic retries, until the
// "response" to "prompt". Accepted: the watcher takes the child over and the response's
// "data" is returned (nullopt without one). Otherwise the failure text: a start, pipe,
// read or parse failure, "Failed to write RPC prompt: {}", "Prompt failed: {}", or
// "RPC prompt was not acknowledged[: {}]". Blocks until the acknowledgement, or until a
// failed child has exited. `on_run_end`, when given, is called on the watcher's thread once
// an accepted run's child has exited (at once when no watcher could be started).
std::expected<std::optional<nlohmann::json>, std::string> send_prompt(const AgentLocator& locator,
                                                                      std::string_view text,
                                                                      const std::optional<std::string>& session_path,
                                                                      const std::optional<PromptRoute>& route,
                                                                      std::function<void()> on_run_end = {});

// What the watcher owns: the child and its three streams.
struct PromptRun {
    platform::Process process;
    AgentStreams streams;
    std::function<void()> on_end;  // called after the child has exited, when set
};

// Reads the rest of the run's output (lines already buffered first) until a
// "prompt_complete" object, the end of the output or a read failure, skipping anything
// else; then closes the input, drains standard error and waits for the child. Reports
// nothing.
void watch_prompt_events(PromptRun run);

// Runs `watch_prompt_events` on a detached thread. When no thread can be started the
// child is let go (input and output closed, never killed) and false is returned.
bool spawn_event_watcher(PromptRun run);

}  // namespace desktop::agent
