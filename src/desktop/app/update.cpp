// DesktopApp::update: hands each message to its feature's handler. Every alternative of
// DesktopMessage has exactly one `handle` overload; a missing one picks the deleted template
// below and fails the build.

#include "desktop/app/composer_update.hpp"
#include "desktop/app/copy_open_update.hpp"
#include "desktop/app/credential_update.hpp"
#include "desktop/app/defaults_update.hpp"
#include "desktop/app/editor_update.hpp"
#include "desktop/app/navigation_update.hpp"
#include "desktop/app/refresh_update.hpp"
#include "desktop/app/security_update.hpp"
#include "desktop/app/settings_save_update.hpp"
#include "desktop/app/send_update.hpp"
#include "desktop/app/session_command_update.hpp"
#include "desktop/app/transcript_update.hpp"
#include "desktop/app/verification_update.hpp"

namespace desktop {

template <class M>
UpdateResult handle(DesktopApp& app, M message) = delete;

std::optional<DesktopTask> DesktopApp::update(DesktopMessage message) {
    return std::visit([this](auto&& m) -> UpdateResult { return handle(*this, std::move(m)); }, std::move(message));
}

}  // namespace desktop
