#pragma once

// Starting an agent child in RPC mode and taking hold of its three streams.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/agent/output_reader.hpp"
#include "desktop/agent/prompt_route.hpp"
#include "desktop/agent/stream_drain.hpp"
#include "platform/process.hpp"

namespace desktop::agent {

// The environment variable that names the agent profile of a new session.
inline constexpr const char* kActiveProfileVariable = "KIVO_ACTIVE_AGENT_PROFILE";

// How a child is started: "--mode rpc --no-migrations", then "--session" and the path
// exactly as given when there is one (the route is then unused); otherwise, from the
// route, the agent profile in the environment and "--provider"/"--model" for the
// non-empty provider and model.
struct LaunchPlan {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::optional<std::string> active_profile;

    bool operator==(const LaunchPlan&) const = default;
};

// The plan for `program`. A provider or model that begins with "-" would be read as an
// option by the agent and is refused with a text naming it.
std::expected<LaunchPlan, std::string> launch_plan(std::filesystem::path program,
                                                   const std::optional<std::string>& session_path,
                                                   const std::optional<PromptRoute>& route);

// A started agent child with its program path.
struct AgentChild {
    std::filesystem::path program;
    platform::Process process;
};

// Locates the agent and starts it with all three streams piped. Errors: the locator's
// texts, the refusal of `launch_plan`, "Failed to launch {}: {}".
std::expected<AgentChild, std::string> spawn_agent(const AgentLocator& locator,
                                                   const std::optional<std::string>& session_path,
                                                   const std::optional<PromptRoute>& route);

// The three streams of a child: its input, a line reader over its output, and its
// standard error being read on a thread of its own.
struct AgentStreams {
    platform::PipeWriter input;
    OutputReader output;
    StreamDrain errors;
};

// Takes the pipes in the order input, output, error. A missing one gives
// "RPC stdin is unavailable", "RPC stdout is unavailable" or "RPC stderr is unavailable".
// `keep_errors` says whether the standard-error text is wanted at the end.
std::expected<AgentStreams, std::string> take_streams(platform::Process& process, StreamDrain::Keep keep_errors);

// A started agent with its streams taken.
struct RunningAgent {
    platform::Process process;
    AgentStreams streams;
};

// `spawn_agent`, then `take_streams` keeping the standard-error text; a child whose streams
// cannot be taken is released. Errors: those of the two steps.
std::expected<RunningAgent, std::string> start_agent(const AgentLocator& locator,
                                                     const std::optional<std::string>& session_path,
                                                     const std::optional<PromptRoute>& route);

// After an answer (or the end of the output): closes the input, reads the rest of the
// output and the error stream to their ends and waits for the child to exit. Gives the
// standard-error text. Never kills the child; no time limit.
std::string finish_child(platform::Process& process, AgentStreams& streams);

// A child whose exchange broke off (a write, read or parse failure): its input and output
// are closed and it runs on; a detached thread drains its standard error and reaps it
// once it exits, so it never lingers as a zombie. Never kills the child.
void release_child(platform::Process process, StreamDrain errors);

}  // namespace desktop::agent
