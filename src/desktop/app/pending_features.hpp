#pragma once

#include "desktop/app/update_result.hpp"

// Messages whose features are not built yet. Each handler changes nothing and starts nothing;
// a feature that arrives moves its declarations into its own *_update.hpp and deletes its
// lines here and in pending_features.cpp.

namespace desktop {

UpdateResult handle(DesktopApp& app, UpdateChatPrompt message);
UpdateResult handle(DesktopApp& app, UpdateChatAttachmentInput message);
UpdateResult handle(DesktopApp& app, AddChatAttachmentPath message);
UpdateResult handle(DesktopApp& app, RemoveChatAttachment message);
UpdateResult handle(DesktopApp& app, ClearChatComposer message);
UpdateResult handle(DesktopApp& app, UpdateChatCredential message);
UpdateResult handle(DesktopApp& app, ToggleChatCredentialMask message);
UpdateResult handle(DesktopApp& app, SendChatPrompt message);
UpdateResult handle(DesktopApp& app, RetryFailedChatPrompt message);
UpdateResult handle(DesktopApp& app, RetryUnansweredChatPrompt message);
UpdateResult handle(DesktopApp& app, ChatPromptFinished message);
UpdateResult handle(DesktopApp& app, SaveChatCredential message);
UpdateResult handle(DesktopApp& app, ChatCredentialFinished message);
UpdateResult handle(DesktopApp& app, UpdateSessionName message);
UpdateResult handle(DesktopApp& app, SaveSessionName message);
UpdateResult handle(DesktopApp& app, SessionNameFinished message);
UpdateResult handle(DesktopApp& app, CreateFreshSession message);
UpdateResult handle(DesktopApp& app, FreshSessionFinished message);
UpdateResult handle(DesktopApp& app, CopyGatewayConfig message);
UpdateResult handle(DesktopApp& app, CopyGatewayToken message);
UpdateResult handle(DesktopApp& app, CopyVerificationCommand message);
UpdateResult handle(DesktopApp& app, CopyText message);
UpdateResult handle(DesktopApp& app, OpenPath message);

}  // namespace desktop
