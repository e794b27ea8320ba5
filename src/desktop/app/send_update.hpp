#pragma once

#include "desktop/app/update_result.hpp"

// Sending from the Chat composer, the two retries and the prompt task's result.

namespace desktop {

UpdateResult handle(DesktopApp& app, SendChatPrompt message);
UpdateResult handle(DesktopApp& app, RetryFailedChatPrompt message);
UpdateResult handle(DesktopApp& app, RetryUnansweredChatPrompt message);
UpdateResult handle(DesktopApp& app, ChatPromptFinished message);

}  // namespace desktop
