#pragma once

#include "desktop/app/update_result.hpp"

// Copying texts to the clipboard and opening paths in the file manager, done at once on the
// main thread; the outcome is the status line.

namespace desktop {

UpdateResult handle(DesktopApp& app, CopyText message);
UpdateResult handle(DesktopApp& app, CopyVerificationCommand message);
UpdateResult handle(DesktopApp& app, CopyGatewayConfig message);
UpdateResult handle(DesktopApp& app, CopyGatewayToken message);
UpdateResult handle(DesktopApp& app, OpenPath message);

}  // namespace desktop
