/*
 * Accepts both messages without touching the app and returns no task.
 */
#include "desktop/app/pending_features.hpp"

namespace desktop {

UpdateResult handle(DesktopApp&, CopyGatewayConfig) { return std::nullopt; }
UpdateResult handle(DesktopApp&, CopyGatewayToken) { return std::nullopt; }

}  // namespace desktop
