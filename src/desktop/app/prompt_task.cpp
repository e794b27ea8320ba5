/*
 * Runs the agent calls behind three tasks and wraps each outcome, success or error text, in the
 * message that reports it. Each runner first picks the locator for the task's working directory,
 * then makes one agent call. For a prompt, the reply is also reduced to the session's path and id
 * where it names them.
 */
#include "desktop/app/prompt_task.hpp"

#include "desktop/agent/prompt_exchange.hpp"
#include "desktop/agent/session_commands.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/common/text.hpp"

namespace desktop {
namespace {

std::optional<std::string> non_blank_text(const nlohmann::json& data, const char* key) {
    const auto it = data.find(key);
    // The type test guards get_ref below, which throws for a value that is not a string.
    if (it == data.end() || !it->is_string()) return std::nullopt;
    const auto& value = it->get_ref<const std::string&>();
    if (desktop::is_blank(value)) return std::nullopt;
    return value;
}

// The task's working directory is the workspace the agent is looked for in.
agent::AgentLocator locator_for(const Services& services, const std::string& cwd) {
    // An empty directory keeps the locator as the services hold it.
    return cwd.empty() ? services.agent_locator : services.agent_locator.with_workspace(cwd);
}

}  // namespace

// A reply without data, or without usable names, is still an accepted prompt; the session fields
// just stay empty.
RpcPromptAccepted prompt_accepted_from_response(std::string prompt, bool created_new_session,
                                                const std::optional<nlohmann::json>& data) {
    RpcPromptAccepted accepted{std::move(prompt), created_new_session, std::nullopt, std::nullopt};
    if (data && data->is_object()) {
        accepted.session_path = non_blank_text(*data, "sessionFile");
        accepted.session_id = non_blank_text(*data, "sessionId");
    }
    return accepted;
}

std::expected<RpcPromptAccepted, std::string> prompt_task(const agent::AgentLocator& locator, std::string text,
                                                          const std::optional<std::string>& session,
                                                          const std::optional<PromptRoute>& route) {
    auto data = agent::send_prompt(locator, text, session, route);
    if (!data) return std::unexpected(std::move(data.error()));
    // No session passed in means the prompt went to a new one. The text is moved only now, after
    // send_prompt has used it.
    return prompt_accepted_from_response(std::move(text), !session, *data);
}

DesktopMessage run_task(const PromptTask& task, Services& services) {
    return ChatPromptFinished{prompt_task(locator_for(services, task.cwd), task.text, task.session, task.route)};
}

DesktopMessage run_task(const NewSessionTask& task, Services& services) {
    return FreshSessionFinished{agent::new_session_task(locator_for(services, task.cwd), task.parent, task.route)};
}

DesktopMessage run_task(const RenameSessionTask& task, Services& services) {
    return SessionNameFinished{agent::set_session_name_task(locator_for(services, task.cwd), task.name, task.session)};
}

}  // namespace desktop
