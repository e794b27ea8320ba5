/*
 * Reads the attachments into the prompt text and passes session and route through unchanged.
 */
#include "desktop/app/attachment_prompt.hpp"
#include "desktop/app/desktop_task.hpp"

namespace desktop {

DesktopMessage run_task(const ComposePromptTask& task, Services&) {
    return ChatPromptComposed{build_attachment_prompt(task.message, task.attachments), task.session, task.route};
}

}  // namespace desktop
