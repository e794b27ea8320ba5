#pragma once

#include "desktop/app/update_result.hpp"

// Copying texts to the clipboard (a write the window performs right after the update) and
// opening paths in the file manager (a task); the outcome is the status line.

namespace desktop {

UpdateResult handle(DesktopApp& app, CopyText message);
UpdateResult handle(DesktopApp& app, CopyVerificationCommand message);
UpdateResult handle(DesktopApp& app, CopyGatewayConfig message);
UpdateResult handle(DesktopApp& app, CopyGatewayToken message);
UpdateResult handle(DesktopApp& app, OpenPath message);
UpdateResult handle(DesktopApp& app, PathOpened message);
UpdateResult handle(DesktopApp& app, ClipboardWritten message);

}  // namespace desktop
