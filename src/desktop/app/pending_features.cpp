#include "desktop/app/pending_features.hpp"

namespace desktop {

UpdateResult handle(DesktopApp&, UpdateChatPrompt) { return std::nullopt; }
UpdateResult handle(DesktopApp&, UpdateChatAttachmentInput) { return std::nullopt; }
UpdateResult handle(DesktopApp&, AddChatAttachmentPath) { return std::nullopt; }
UpdateResult handle(DesktopApp&, RemoveChatAttachment) { return std::nullopt; }
UpdateResult handle(DesktopApp&, ClearChatComposer) { return std::nullopt; }
UpdateResult handle(DesktopApp&, UpdateChatCredential) { return std::nullopt; }
UpdateResult handle(DesktopApp&, ToggleChatCredentialMask) { return std::nullopt; }
UpdateResult handle(DesktopApp&, SendChatPrompt) { return std::nullopt; }
UpdateResult handle(DesktopApp&, RetryFailedChatPrompt) { return std::nullopt; }
UpdateResult handle(DesktopApp&, RetryUnansweredChatPrompt) { return std::nullopt; }
UpdateResult handle(DesktopApp&, ChatPromptFinished) { return std::nullopt; }
UpdateResult handle(DesktopApp&, SaveChatCredential) { return std::nullopt; }
UpdateResult handle(DesktopApp&, ChatCredentialFinished) { return std::nullopt; }
UpdateResult handle(DesktopApp&, UpdateSessionName) { return std::nullopt; }
UpdateResult handle(DesktopApp&, SaveSessionName) { return std::nullopt; }
UpdateResult handle(DesktopApp&, SessionNameFinished) { return std::nullopt; }
UpdateResult handle(DesktopApp&, CreateFreshSession) { return std::nullopt; }
UpdateResult handle(DesktopApp&, FreshSessionFinished) { return std::nullopt; }
UpdateResult handle(DesktopApp&, CopyGatewayConfig) { return std::nullopt; }
UpdateResult handle(DesktopApp&, CopyGatewayToken) { return std::nullopt; }
UpdateResult handle(DesktopApp&, CopyVerificationCommand) { return std::nullopt; }
UpdateResult handle(DesktopApp&, CopyText) { return std::nullopt; }
UpdateResult handle(DesktopApp&, OpenPath) { return std::nullopt; }

}  // namespace desktop
