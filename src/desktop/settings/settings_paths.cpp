/*
 * Supplies the directories the editors use in normal operation and ties the lock timeout to the
 * auth store's.
 */
#include "desktop/settings/settings_paths.hpp"

#include "config/auth_lock.hpp"
#include "config/paths.hpp"
#include "desktop/common/workspace_paths.hpp"

namespace desktop::settings {

// The header has its own copy of this bound; the build stops if the two drift apart.
static_assert(kAuthLockTimeout == config::kLockTimeout);

// The timeout is not listed, so it takes its default member value.
SettingsPaths SettingsPaths::current() {
    return {desktop::workspace_dir(), config::agent_dir()};
}

}  // namespace desktop::settings
