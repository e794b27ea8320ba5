#pragma once

// The provider connection test: resolves the edited route and key the way the agent would
// and sends one GET through curl. Blocks its thread while curl runs.

#include <filesystem>
#include <optional>
#include <string>

#include "desktop/app/app_state.hpp"
#include "desktop/app/task_results.hpp"

namespace desktop {

// curl in one of the absolute directories of PATH (a regular, executable file); the
// current directory and relative PATH entries are never searched.
std::optional<std::filesystem::path> find_curl_on_path();

// The key the test sends: the trimmed key draft; else the first non-blank API-key
// variable of the provider's catalogue row (trimmed); else the usable key auth.json holds
// for the canonical id (a failed load counts as none).
std::optional<std::string> resolve_test_api_key(const DesktopDrafts& drafts, const std::filesystem::path& auth_path);

// Runs the whole test on a copy of the drafts; every failure is a report of kind Error.
DesktopConnectionReport run_connection_test(const DesktopDrafts& drafts, const std::filesystem::path& auth_path);

}  // namespace desktop
