#pragma once

#include "desktop/app/update_result.hpp"

// Sending from the Chat composer (composing the text with its attachments as a task), the
// two retries and the prompt task's result.

namespace desktop {

UpdateResult handle(DesktopApp& app, SendChatPrompt message);
UpdateResult handle(DesktopApp& app, RetryFailedChatPrompt message);
UpdateResult handle(DesktopApp& app, RetryUnansweredChatPrompt message);
UpdateResult handle(DesktopApp& app, ChatPromptFinished message);
UpdateResult handle(DesktopApp& app, ChatPromptComposed message);

}  // namespace desktop
