#pragma once

#include "desktop/app/update_result.hpp"

// Messages whose features are not built yet. Each handler changes nothing and starts nothing;
// a feature that arrives moves its declarations into its own *_update.hpp and deletes its
// lines here and in pending_features.cpp.

namespace desktop {

UpdateResult handle(DesktopApp& app, CopyGatewayConfig message);
UpdateResult handle(DesktopApp& app, CopyGatewayToken message);

}  // namespace desktop
