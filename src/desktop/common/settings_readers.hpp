#pragma once

// Small readers the settings editors share with the context loader and the control plane.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/common/env_lookup.hpp"

namespace desktop::settings {

// `providers.<id>.baseUrl` of a models file, trimmed, where the id is the provider's
// ProviderId::canonical(). Nothing for a blank id, an unreadable file, or a missing,
// non-text or blank entry.
std::optional<std::string> read_models_base_url(const std::filesystem::path& models_path,
                                                std::string_view canonical_id);

// Every `providers.<id>.baseUrl` of a models file that is a text not blank after trimming,
// trimmed, keyed by the id as stored. Empty for an unreadable file.
std::map<std::string, std::string> read_models_base_urls(const std::filesystem::path& models_path);

// "zh" when any of LC_ALL, LC_MESSAGES and LANG that is set starts with "zh" once
// lower-cased; otherwise "en".
std::string detect_ui_language(const EnvLookup& env);

// Where a skill path entry of the settings points, the entry trimmed first:
//   "~/rest" and "~": under the profile folder (the workspace when it is unknown);
//   "global:rest" and "project:rest": the trimmed rest under `skills` of the agent
//   directory or of the workspace's `.kivo`;
//   an absolute path: unchanged; "./", "../" and ".kivo/" paths: under the workspace;
//   any other relative path: the first that exists of it under the workspace, the agent
//   `skills` and the project `skills`, else under the workspace.
std::filesystem::path resolve_skill_path_entry(std::string_view entry, const std::filesystem::path& workspace,
                                               const std::filesystem::path& agent_dir,
                                               const std::optional<std::filesystem::path>& home);

}  // namespace desktop::settings
