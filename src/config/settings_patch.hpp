#pragma once

// The one way the desktop changes a settings file: merge a patch (a JSON object of the
// keys to change) into the file's untyped content and replace the file atomically.

#include <expected>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.hpp"
#include "error/error.hpp"

namespace config {

enum class SettingsScope {
    Global,   // <agent dir>/settings.json
    Project,  // <working dir>/.kivo/settings.json
};

// The settings file of `scope`; the directory not selected is not used. Neither made
// absolute nor normalised.
std::filesystem::path settings_file_path(SettingsScope scope, const std::filesystem::path& agent_dir,
                                         const std::filesystem::path& working_dir);

// Merges `patch` into the settings file of `scope` and writes the result: pretty
// two-space JSON, keys in byte order, one final line feed, owner-only permissions
// (POSIX). Returns the path written. A missing or blank file counts as {} and is
// created with its directories. Failures, which all leave the file as it was and no
// temporary file behind:
//   the file cannot be read or is not UTF-8 -> Error::Io; not valid JSON -> Error::Json;
//   not an object -> Error::Config "Settings file is not a JSON object: {path}";
//   patch not an object -> Error::Validation "Settings patch must be a JSON object";
//   a text of the patch that is not UTF-8 -> Error::Json;
//   directory/temporary file creation, write or flush -> Error::Io;
//   the final rename -> Error::Config "Failed to persist settings file to {path}: {os}".
// `seam` lets tests fail the steps of the atomic write.
// Thread-safe: calls within this process run one at a time, each reading the file
// afresh, so concurrent patches cannot drop each other's changes. Other processes
// (the agent) are not locked out.
error::Result<std::filesystem::path> persist_settings_patch(SettingsScope scope, const std::filesystem::path& agent_dir,
                                                     const std::filesystem::path& working_dir, nlohmann::json patch,
                                                     const platform::AtomicSeam& seam = {});

// Merges `patch` into `settings`: null removes a key, an object merges into an object
// already there (recursively), anything else replaces. Checks the patch first:
// non-object -> Error::Validation "Settings patch must be a JSON object"; then a
// non-object `settings` -> Error::Config. `settings` is unchanged on failure.
error::Result<void> merge_json_patch(nlohmann::json& settings, nlohmann::json patch);

// The error of a failed final rename.
error::Error persist_failed_error(const std::filesystem::path& settings_path, const error::IoError& rename_error);

}  // namespace config
