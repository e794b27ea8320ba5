#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "workspace/automation.hpp"
#include "workspace/record_folder.hpp"

namespace workspace {

// The next automation of `listing`: the next entry whose name is at least five bytes,
// ends in ".json" and does not begin with ".", read whole and parsed. Entries that
// cannot be read or parsed are passed over without a report; nullopt at the end.
std::optional<Automation> read_next_automation(workspace::DirListing& listing);

// Every readable automation of `folder`, in listing order, unsorted. A folder that is
// missing or cannot be listed gives an empty list. Changes no file.
std::vector<Automation> list_automations(const std::filesystem::path& folder);

// The automations of one system: `list_automations(root / system_id)`, where `root` is
// `.kivo/automations`. An id that is not a plain name (see workspace::child_path) gives
// an empty list and nothing is read.
std::vector<Automation> list_system_automations(const std::filesystem::path& root, std::string_view system_id);

}  // namespace workspace
