#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/app/session_file_facts.hpp"

// Looks at session files (tasks only: update reads what they saw from their results).

namespace desktop {

struct DesktopSnapshot;

// A session file's size and modification time; none when it cannot be read.
std::optional<SessionFileStamp> session_file_stamp(const std::string& path);

// What the handling of a reload may ask about the session files of `fresh`: each of `followed`
// (the sessions the window follows outside the previewed rows), the first rows the search for
// an awaited prompt reads, and the first row of every agent lane, where a reload may move the
// selection.
SessionFileFacts reload_file_facts(const DesktopSnapshot& fresh, const std::vector<std::string>& followed);

}  // namespace desktop
