#pragma once

#include "desktop/app/update_result.hpp"

// The Chat composer's inline credential repair.

namespace desktop {

UpdateResult handle(DesktopApp& app, SaveChatCredential message);
UpdateResult handle(DesktopApp& app, ChatCredentialFinished message);

}  // namespace desktop
