/*
 * Carries out one request with a child started just for it: start, write, close the input, read
 * until the matching response, then wait for the child to exit. Nothing is kept between calls. A
 * broken write, read or parse releases the child without waiting, while an answer or an early end
 * of output goes through `finish_child`, so those outcomes block until the child is gone.
 */
#include "desktop/agent/send_command.hpp"

#include <fmt/format.h>

#include "desktop/agent/agent_process.hpp"
#include "desktop/agent/command_failure.hpp"
#include "desktop/agent/rpc_request.hpp"

namespace desktop::agent {
namespace {

// Only one side is filled: `data` on success, `error` and `hints` on failure.
struct Answer {
    bool success = false;
    std::optional<nlohmann::json> data;
    std::string error;
    std::optional<nlohmann::json> hints;
};

// A response is matched by its command name and not by the request's "id", so `command` must be
// the name the agent repeats in its response.
bool answers(const nlohmann::json& value, std::string_view command) {
    if (!value.is_object()) return false;
    const auto type = value.find("type");
    if (type == value.end() || !type->is_string() || type->get_ref<const std::string&>() != "response") return false;
    const auto cmd = value.find("command");
    return cmd != value.end() && cmd->is_string() && cmd->get_ref<const std::string&>() == command;
}

Answer read_answer(const nlohmann::json& response, std::string_view command) {
    Answer answer;
    const auto success = response.find("success");
    // A missing or non-boolean "success" counts as failure, and `response_error_text` then
    // supplies a text even if the response has none.
    answer.success = success != response.end() && success->is_boolean() && success->get<bool>();
    if (answer.success) {
        // A "data" member that is JSON null gives a set optional holding null, which callers can
        // tell from a response without the member.
        if (const auto data = response.find("data"); data != response.end()) answer.data = *data;
        return answer;
    }
    answer.error = response_error_text(response, command);
    answer.hints = response_hints(response);
    return answer;
}

}  // namespace

std::expected<std::optional<nlohmann::json>, std::string> send_command(const AgentLocator& locator,
                                                                       const std::optional<std::string>& session_path,
                                                                       const nlohmann::json& request,
                                                                       std::string_view command,
                                                                       const std::optional<PromptRoute>& route) {
    auto agent = start_agent(locator, session_path, route);
    if (!agent) return std::unexpected(std::move(agent.error()));
    platform::Process& process = agent->process;
    AgentStreams& streams = agent->streams;
    if (auto written = streams.input.write_all(request_line(request)); !written) {
        // Only the process and the error stream are handed over; the other two streams end with
        // `agent` on return.
        release_child(std::move(process), std::move(streams.errors));
        return std::unexpected(fmt::format("Failed to write RPC command: {}", written.error().message()));
    }
    // The request is all the input the child gets.
    streams.input.close();

    std::optional<Answer> answer;
    // Events and responses to other commands are read and dropped. A line that is not JSON ends
    // the exchange with an error even if the answer would have followed it.
    while (!answer) {
        auto value = streams.output.next_value();
        if (!value) {
            release_child(std::move(process), std::move(streams.errors));
            return std::unexpected(std::move(value.error()));
        }
        if (!*value) break;
        // The answer is copied out of `value`, which is gone after this pass of the loop.
        if (answers(**value, command)) answer = read_answer(**value, command);
    }
    // Runs before the outcome is looked at, so the child has exited whether the command succeeded,
    // failed or got no answer. The standard-error text is used only when there was no answer; a
    // refusal is described from the response itself.
    const std::string errors = finish_child(process, streams);
    if (!answer) return std::unexpected(not_acknowledged_text(command, errors));
    if (!answer->success) return std::unexpected(command_failed_text(command, answer->error, answer->hints));
    return std::move(answer->data);
}

}  // namespace desktop::agent
