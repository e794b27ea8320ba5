/*
 * Runs a prompt in two phases. The calling thread starts the child, writes the request and reads
 * events until the response to the prompt arrives; if it is accepted, process, streams and
 * callback move together to a detached thread that follows the run to its end. On every other path
 * the caller's thread disposes of the child itself, by releasing it after a broken exchange or
 * finishing it after a refusal or an early end of output, and the callback is not called.
 */
#include "desktop/agent/prompt_exchange.hpp"

#include <fmt/format.h>

#include <memory>

#include "desktop/agent/command_failure.hpp"
#include "desktop/agent/prompt_failure.hpp"
#include "desktop/agent/rpc_request.hpp"
#include "platform/thread.hpp"

namespace desktop::agent {
namespace {

// The returned view points into `value` and is valid only as long as that JSON lives. Anything
// without a string "type" gives an empty view, which matches none of the types tested here.
std::string_view type_of(const nlohmann::json& value) {
    if (!value.is_object()) return {};
    const auto type = value.find("type");
    if (type == value.end() || !type->is_string()) return {};
    return type->get_ref<const std::string&>();
}

bool is_prompt_response(const nlohmann::json& value) {
    if (type_of(value) != "response") return false;
    const auto cmd = value.find("command");
    return cmd != value.end() && cmd->is_string() && cmd->get_ref<const std::string&>() == "prompt";
}

// A missing or non-boolean "success" counts as a refusal.
bool accepted(const nlohmann::json& response) {
    const auto success = response.find("success");
    return success != response.end() && success->is_boolean() && success->get<bool>();
}

}  // namespace

std::expected<std::optional<nlohmann::json>, std::string> send_prompt(const AgentLocator& locator,
                                                                      std::string_view text,
                                                                      const std::optional<std::string>& session_path,
                                                                      const std::optional<PromptRoute>& route,
                                                                      std::function<void()> on_run_end) {
    auto agent = start_agent(locator, session_path, route);
    if (!agent) return std::unexpected(std::move(agent.error()));
    platform::Process& process = agent->process;
    AgentStreams& streams = agent->streams;
    // The input stays open: the agent works on while the desktop reloads.
    if (auto written = streams.input.write_all(request_line(prompt_request(text))); !written) {
        // The error stream is moved out so that it can still be drained; the input and output stay
        // in `agent` and go away with it on return.
        release_child(std::move(process), std::move(streams.errors));
        return std::unexpected(fmt::format("Failed to write RPC prompt: {}", written.error().message()));
    }

    AutoRetryState retries;
    while (true) {
        auto value = streams.output.next_value();
        if (!value) {
            release_child(std::move(process), std::move(streams.errors));
            return std::unexpected(std::move(value.error()));
        }
        // The output ended before any response, so the failure text is built from standard error
        // after the loop.
        if (!*value) break;
        const nlohmann::json& event = **value;
        const std::string_view type = type_of(event);
        if (type == "auto_retry_start") {
            note_auto_retry_start(retries, event);
        } else if (type == "auto_retry_end") {
            note_auto_retry_end(retries, event);
        } else if (is_prompt_response(event)) {
            if (accepted(event)) {
                std::optional<nlohmann::json> data;
                if (const auto it = event.find("data"); it != event.end()) data = *it;
                // The reader moves along with its buffer, so events that arrived in the same read
                // as the response are not lost. The result of the call is ignored: the agent has
                // accepted the prompt, and that is reported even when no watcher could be started.
                spawn_event_watcher(PromptRun{std::move(process), std::move(streams), std::move(on_run_end)});
                return data;
            }
            // Waiting for the child comes before the text is returned, so a refusal can block
            // until the agent exits. Retries noted earlier in the loop go into the description.
            const std::string error = prompt_failed_error(event);
            const auto hints = response_hints(event);
            (void)finish_child(process, streams);
            return std::unexpected(fmt::format("Prompt failed: {}", describe_prompt_failure(error, hints, retries)));
        }
    }
    const std::string errors = finish_child(process, streams);
    return std::unexpected(not_acknowledged_text("prompt", errors));
}

void watch_prompt_events(PromptRun run) {
    while (true) {
        auto line = run.streams.output.next();
        // A read failure ends the loop just like the end of the output. Lines that are not JSON
        // have no value and are passed over, unlike in `send_prompt`, where one breaks off the
        // exchange.
        if (!line || !*line) break;
        const auto& value = (*line)->value;
        if (value && type_of(*value) == "prompt_complete") break;
    }
    (void)finish_child(run.process, run.streams);
    if (run.on_end) run.on_end();
}

bool spawn_event_watcher(PromptRun run) {
    // Shared ownership keeps the run reachable here if the thread does not start. If it does
    // start, the run belongs to the watcher and must not be touched by this function any more.
    auto owned = std::make_shared<PromptRun>(std::move(run));
    auto thread = platform::Thread::start([owned] { watch_prompt_events(std::move(*owned)); });
    if (thread) {
        thread->detach();
        return true;
    }
    owned->streams.input.close();
    owned->process.detach();
    // This call happens on the caller's thread, before `send_prompt` has returned, and the child
    // may still be running.
    if (owned->on_end) owned->on_end();
    return false;
}

}  // namespace desktop::agent
