#pragma once

#include "desktop/app/update_result.hpp"

// The Chat composer: the message, the attachment box and list, the inline credential field,
// and the reset of the thread. None of them starts a task.

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateChatPrompt message);
UpdateResult handle(DesktopApp& app, UpdateChatAttachmentInput message);
UpdateResult handle(DesktopApp& app, AddChatAttachmentPath message);
UpdateResult handle(DesktopApp& app, RemoveChatAttachment message);
UpdateResult handle(DesktopApp& app, ClearChatComposer message);
UpdateResult handle(DesktopApp& app, UpdateChatCredential message);
UpdateResult handle(DesktopApp& app, ToggleChatCredentialMask message);

// Sets the status line.
void show_text(DesktopApp& app, std::string text);
void show_error(DesktopApp& app, std::string text);

}  // namespace desktop
