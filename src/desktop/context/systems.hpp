#pragma once

// The system summaries of the context, or the one fallback system made from the desktop
// defaults, and the workspace doctrine files.

#include <filesystem>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "desktop/model/context.hpp"

namespace desktop {

// What the fallback system is made from, besides the workspace folders.
struct FallbackInputs {
    const DesktopDefaultsState& defaults;
    const std::vector<AgentProfileSummary>& profiles;
    const std::vector<ChannelBindingSummary>& bindings;
    const SecurityState& security;
};

// One summary per stored system, or the fallback system when there is none; sorted
// active first, then by name. `project_dir` is the workspace's `.kivo`.
// `ids_stored[i]` tells whether the i-th stored system carried its own id; a system without
// one was given a fresh "sys_<now>" by the reader, and its summary is marked synthesized.
std::vector<SystemSummary> build_system_summaries(const config::Config& settings, const std::string& active_system_id,
                                                  const std::filesystem::path& project_dir,
                                                  const FallbackInputs& fallback,
                                                  const std::vector<bool>& ids_stored = {});

// For the first of `sources` (settings files, highest priority first) whose object holds a
// non-null "systems" list: one flag per element, true when it states its id (an object
// member "id" that is not null, or a non-empty positional array). Empty when none does.
std::vector<bool> stored_system_id_flags(const std::vector<std::filesystem::path>& sources);

// Which of the keys filled from the clock a stored system states itself, under the rule of
// stored_system_id_flags (a positional array states the fields it is long enough to hold).
struct StoredSystemStamps {
    bool id = false;
    bool created_at = false;
    bool updated_at = false;
};
std::vector<StoredSystemStamps> stored_system_stamps(const std::vector<std::filesystem::path>& sources);

// Gives each stored system the id ("sys_<now_ms>") and time texts of a system made at
// `now_ms` where it does not state them (`stored[i]` for the i-th), so a load reads one clock.
void stamp_stored_systems(config::Config& settings, const std::vector<StoredSystemStamps>& stored,
                          std::int64_t now_ms);

// Active rows first, then by name (byte order); stable.
void sort_system_summaries(std::vector<SystemSummary>& rows);

// The doctrine fields of the context (paths, existence flags, daily note count) for `cwd`.
void read_workspace_doctrine(const std::filesystem::path& cwd, DesktopContext& context);

// Entries of `folder` whose name has the extension "md" exactly, whatever their type; 0
// when the folder cannot be listed.
std::uint64_t count_markdown_entries(const std::filesystem::path& folder);

}  // namespace desktop
