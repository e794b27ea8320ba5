/*
 * Starts the agent as a child process with all three standard streams piped, and winds it down
 * again. start_agent chains the steps: spawn_agent gets the program from the locator and its
 * arguments from launch_plan, then take_streams moves the pipe ends out of the process.
 * finish_child blocks until the child has exited and returns its error text, whereas release_child
 * leaves the waiting to a detached thread. Failures to start come back as message strings.
 */
#include "desktop/agent/agent_process.hpp"

#include <fmt/format.h>

#include <memory>

#include "desktop/common/workspace_trust.hpp"
#include "platform/thread.hpp"
#include "platform/environment.hpp"

namespace desktop::agent {
namespace {

// Returns the refusal message, or nullopt when the value may be passed. A value such as "-x" could
// be read by the agent as an option of its own. Empty values pass because launch_plan leaves them
// out of the arguments.
std::optional<std::string> refuse_option_like(std::string_view what, std::string_view value) {
    if (value.empty() || value.front() != '-') return std::nullopt;
    return fmt::format("The {} \"{}\" begins with \"-\" and cannot be passed to the agent", what, value);
}

// The returned source owns the pipe, so the read end lives as long as the reader built on it.
ByteSource pipe_source(platform::PipeReader pipe) {
    return [pipe = std::move(pipe)](char* buffer, std::size_t size) mutable { return pipe.read(buffer, size); };
}

}  // namespace

// A session path takes precedence, and the route is then ignored entirely, including its profile.
// With no session, a route with provider "p" and an empty model adds just --provider p to the
// fixed arguments.
std::expected<LaunchPlan, std::string> launch_plan(std::filesystem::path program,
                                                   const std::optional<std::string>& session_path,
                                                   const std::optional<PromptRoute>& route) {
    LaunchPlan plan{std::move(program), {"--mode", "rpc", "--no-migrations"}, std::nullopt};
    if (session_path) {
        plan.args.insert(plan.args.end(), {"--session", *session_path});
        return plan;
    }
    if (!route) return plan;
    if (auto refusal = refuse_option_like("provider", route->provider)) return std::unexpected(*refusal);
    if (auto refusal = refuse_option_like("model", route->model)) return std::unexpected(*refusal);
    // The profile travels in an environment variable, not on the command line, so it needs no
    // check for a leading dash.
    if (!route->agent_profile.empty()) plan.active_profile = route->agent_profile;
    if (!route->provider.empty()) plan.args.insert(plan.args.end(), {"--provider", route->provider});
    if (!route->model.empty()) plan.args.insert(plan.args.end(), {"--model", route->model});
    return plan;
}

std::expected<AgentChild, std::string> spawn_agent(const AgentLocator& locator,
                                                   const std::optional<std::string>& session_path,
                                                   const std::optional<PromptRoute>& route) {
    auto located = locator.locate_agent();
    if (!located) return std::unexpected(std::move(located.error()));
    // Only the path is moved out of located; its from_workspace flag is still read below.
    auto plan = launch_plan(std::move(located->program), session_path, route);
    if (!plan) return std::unexpected(std::move(plan.error()));

    platform::ProcessSpec spec;
    spec.program = plan->program;
    spec.args = plan->args;
    // A workspace's own build never sees the provider keys of the desktop's environment.
    if (located->from_workspace) spec.env = desktop::reduced_environment();
    // Must follow the reduced environment, whose assignment replaces the whole list and would
    // discard this entry.
    if (plan->active_profile) spec.env.emplace_back(kActiveProfileVariable, *plan->active_profile);
    spec.stdin_mode = platform::Stdio::Pipe;
    spec.stdout_mode = platform::Stdio::Pipe;
    spec.stderr_mode = platform::Stdio::Pipe;
    auto process = platform::Process::spawn(spec);
    if (!process)
        return std::unexpected(
            fmt::format("Failed to launch {}: {}", platform::path_to_utf8(plan->program), process.error().message()));
    return AgentChild{std::move(plan->program), std::move(*process)};
}

// The process stays with the caller, who still has to wait for it or release it when this fails.
// The error drain is started only after all three pipes have proved open, so a failure leaves no
// drain running.
std::expected<AgentStreams, std::string> take_streams(platform::Process& process, StreamDrain::Keep keep_errors) {
    platform::PipeWriter input = process.take_stdin();
    platform::PipeReader output = process.take_stdout();
    platform::PipeReader errors = process.take_stderr();
    if (!input.is_open()) return std::unexpected(std::string("RPC stdin is unavailable"));
    if (!output.is_open()) return std::unexpected(std::string("RPC stdout is unavailable"));
    if (!errors.is_open()) return std::unexpected(std::string("RPC stderr is unavailable"));
    return AgentStreams{std::move(input), OutputReader(pipe_source(std::move(output))),
                        StreamDrain::start(std::move(errors), keep_errors)};
}

// The order matters: closing the input gives the child its end of file, then both outputs are read
// to their end, and only then is the exit awaited. Waiting first could hang on a child blocked
// writing to a full pipe.
std::string finish_child(platform::Process& process, AgentStreams& streams) {
    streams.input.close();
    // Whatever the child still writes is not read, but it must never fill the pipe.
    streams.output.skip_to_end();
    std::string errors = streams.errors.finish();
    (void)process.wait();
    return errors;
}

void release_child(platform::Process process, StreamDrain errors) {
    // Shared ownership keeps the process reachable here if the thread does not start, and alive
    // inside the thread once this function has returned.
    auto owned = std::make_shared<platform::Process>(std::move(process));
    auto drain = std::make_shared<StreamDrain>(std::move(errors));
    auto thread = platform::Thread::start([owned, drain] {
        (void)drain->finish();
        (void)owned->wait();
    });
    if (thread) {
        thread->detach();
        return;
    }
    // Without a thread the child is simply let go; it is never killed.
    owned->detach();
}

std::expected<RunningAgent, std::string> start_agent(const AgentLocator& locator,
                                                     const std::optional<std::string>& session_path,
                                                     const std::optional<PromptRoute>& route) {
    auto child = spawn_agent(locator, session_path, route);
    if (!child) return std::unexpected(std::move(child.error()));
    auto streams = take_streams(child->process, StreamDrain::Keep::Text);
    if (!streams) {
        // No drain was started on this path, so an empty one is handed over.
        release_child(std::move(child->process), StreamDrain());
        return std::unexpected(std::move(streams.error()));
    }
    return RunningAgent{std::move(child->process), std::move(*streams)};
}

}  // namespace desktop::agent
