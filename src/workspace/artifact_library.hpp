#pragma once

// The artifact library: `.kivo/artifacts`, one folder per system id, one record per file.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "workspace/artifact.hpp"
#include "workspace/record_folder.hpp"

namespace workspace {

// The next readable record of `listing`: entries whose extension is exactly "json",
// read whole as UTF-8 and parsed by Artifact::deserialize. Everything else is passed over
// without a trace; nullopt at the end.
std::optional<Artifact> read_next_artifact(workspace::DirListing& listing);

// The records of `library / system_id`, newest first: sorted by `created_at` as byte
// strings, greater first, stable (equal texts keep the listing order). A folder whose
// metadata cannot be read (missing) gives an empty list; a folder that exists but cannot
// be listed gives the IO error. A `system_id` that is not a plain name (empty, ".",
// "..", with "/", "\", ":" or NUL) names no folder: empty list, nothing read.
error::Result<std::vector<Artifact>> list_artifacts(const std::filesystem::path& library, std::string_view system_id);

// Writes `record` in its written form to `library / system_id / "{id}.json"`, creating
// the folders, through a temporary file in the same folder renamed over the target (an
// existing record of that name is replaced whole). Returns the target path. When the
// record's `system_id` or `id` is not a plain name nothing is written and a validation
// error is returned; IO failures give the IO error and leave no temporary file.
error::Result<std::filesystem::path> write_artifact(const std::filesystem::path& library, const Artifact& record);

}  // namespace workspace
